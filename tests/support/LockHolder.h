#pragma once

// Another process that holds an flock on a file, as another instance saving it or another
// program would (POSIX systems):
//
//     LockHolder other(path, LOCK_EX);           // held once the constructor returns
//     QVERIFY(other.Held());
//
// The child does nothing but hold the lock, so that forking a process with the toolkit's threads
// is safe; it ends with this object, after `holdMs` when one is given, and after a minute at most
// should the test itself die.

#include <QFile>
#include <QString>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

class LockHolder {
public:
    LockHolder(const QString& path, int how, int holdMs = -1) {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        child = ::fork();
        if (child == 0) {
            ::alarm(60);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            const bool locked = fd >= 0 && ::flock(fd, how) == 0;
            if (::write(ready[1], locked ? "l" : "f", 1) != 1 || !locked)
                ::_exit(1);
            if (holdMs >= 0)
                ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            else
                for (;;)
                    ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        held = child > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'l';
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (child <= 0)
            return;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held; }

private:
    pid_t child = -1;
    bool held = false;
};
