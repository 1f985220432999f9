// The ticket file: the bytes a save writes, what a load reads from any bytes, and every failure.

#include "FaultInjection.h"
#include "TicketFileSupport.h"
#include "TicketListSupport.h"
#include "format/TicketReader.h"
#include "store/SanitizedBuild.h"
#include "store/TicketUnit.h"
#include "support/LockHolder.h"
#include "system/KeptCopy.h"
#include "system/LockWait.h"
#include "system/ReadWindow.h"
#include "system/SaveNote.h"

#include <QtTest>

#include <array>
#include <charconv>
#include <chrono>
#include <functional>
#include <limits>
#include <random>

#include <csignal>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <linux/magic.h>

namespace {

// Whether `folder` lies on a file system in memory (tmpfs, as /tmp is on some systems).
bool InMemory(const QString& folder) {
    struct statfs info {};
    return ::statfs(QFile::encodeName(folder).constData(), &info) == 0 &&
           (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

// What `operation` returns when it runs in a child process; "child failed" when the child did
// not end normally.
QByteArray InChild(const std::function<QByteArray()>& operation) {
    // The result travels through a pipe and the exit status tells whether all of it was sent. The
    // operation works on a copy of this process, so limits, mounts, identity and list changes end
    // with the child.
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Changes the operation makes to the ticket list stay in the child, so whatever the test
        // wants to know about the list must be part of the returned bytes.
        const QByteArray result = operation();
        // A short write ends the child with status 3, which the parent turns into "child failed".
        // _exit skips exit handlers and the flushing of buffers copied from the parent, so no test
        // output appears twice.
        const bool sent = ::write(channel[1], result.data(), result.size()) == result.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    // The parent has closed its own write end by now. With it open the loop below would wait for
    // ever, because a pipe reports its end only when no writer is left.
    QByteArray result;
    char buffer[256];
    // The pipe is emptied before waitpid. In the other order a result larger than the pipe holds
    // would block the child in write while the parent waits for it to end.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal, or one with a status other than 0, may have sent part of a
    // result, so what was read is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return result;
}

// What `operation` returns when it runs in a child process as the unprivileged user `uid`.
QByteArray AsUser(uid_t uid, const std::function<QByteArray()>& operation) {
    return InChild([&]() -> QByteArray {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            return "could not give up privileges";
        return operation();
    });
}

// The superuser ignores file permissions, so permission failures are provoked in a child process
// that has given up its privileges.
QByteArray FailureWithoutPrivileges(const std::function<QByteArray()>& operation) {
    if (::geteuid() != 0)
        return operation();
    return AsUser(65534, operation);
}

// The permission bits with setuid, setgid and sticky, without the file type. A failed stat also
// gives 0, so 0 cannot tell a missing file from one of mode 0.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Saves the list into `path` in a child process that is killed `delayMicroseconds` after the save
// began; true once the child is gone.
bool SaveKilledAfter(const QString& path, int delayMicroseconds) {
    // This pipe is a starting signal: the child writes one byte right before the save, so the
    // delay does not include the time the fork takes.
    int started[2];
    if (::pipe(started) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        // The answer is kept and used after the save, because nothing may come between the signal
        // and the start of the save.
        const bool told = ::write(started[1], "s", 1) == 1;
        Save(path);
        ::_exit(told ? 0 : 1);
    }
    ::close(started[1]);
    char byte = 0;
    // A read of 0 bytes means the child ended before it could signal; the function then returns
    // false, as no save was interrupted.
    const bool began = ::read(started[0], &byte, 1) == 1;
    ::close(started[0]);
    ::usleep(static_cast<useconds_t>(delayMicroseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure that nothing still writes to the path when the caller looks
    // at it. The status is not examined, since a quick save may have ended before the kill.
    return ::waitpid(child, &status, 0) == child && began;
}

// In a child process: a small memory file system of `options` over `folder`, seen by this
// process alone; false where none can be mounted.
bool MountSmallDisk(const QString& folder, const char* options) {
    // The order matters: a mount namespace of its own first, then all mounts made private so that
    // nothing spreads back to the parent, then the mount. Each step runs only if the one before it
    // succeeded, and the mount goes away with the child.
    const QByteArray where = folder.toLocal8Bit();
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", where.constData(), "tmpfs", 0, options) == 0;
}

// The files under `folder` that this process holds open though their last name is gone, so that
// the disk cannot have back what they hold.
QStringList RemovedFilesHeldOpen(const QString& folder) {
    QStringList held;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder + "/") && target.endsWith(" (deleted)"))
            held.append(target);
    }
    return held;
}

// Fails the test instead of letting it wait for ever on a call that blocks.
class HangGuard {
public:
    // After 60 seconds SIGALRM ends the whole test program, as its default action does. A process
    // has a single alarm, so a second guard inside the first would replace its time.
    HangGuard() { ::alarm(60); }
    // Cancels the alarm on every way out, also when a failed check returns early; otherwise it
    // would strike a later test.
    ~HangGuard() { ::alarm(0); }
};

} // namespace

Q_DECLARE_METATYPE(TicketValues)

class TicketFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each data row, while a _data function runs once
    // before its rows. Files made in a _data function are therefore shared by all rows of that
    // test.
    void init();
    void cleanup() { TTicket::Clear(); }

    void failures_data();
    void failures();
    void permissionDenied_data();
    void permissionDenied();
    void tooManyOpenFiles();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void killedSaveLeavesOldOrNewFile_data();
    void killedSaveLeavesOldOrNewFile();
    void saveKeepsModeOwnerAndLink();
    void saveFollowsLinks_data();
    void saveFollowsLinks();
    void newFileTakesModeFromUmask();
    void hardLinkedFileWrittenInPlace();
    void writableFileInReadOnlyFolderSaved();

    // What a save leaves when a call fails, when it is killed, and when two run at once.
    void faultsLeaveOldOrNewFile_data();
    void faultsLeaveOldOrNewFile();
    void killedInPlaceSaveRecoverable_data();
    void killedInPlaceSaveRecoverable();
    void copyOfGoneFileNeverOffered_data();
    void copyOfGoneFileNeverOffered();
    void notedStaleFilesRemoved();
    void killedSaveFilesRemovedWithoutReadingFolder_data();
    void killedSaveFilesRemovedWithoutReadingFolder();
    void inPlaceSaveOnFullDisk();
    void twoSavesNeverInterleave_data();
    void twoSavesNeverInterleave();
    void replacedFilesClosed_data();
    void replacedFilesClosed();
    void plantedNamesNeverBlockSave_data();
    void plantedNamesNeverBlockSave();
    void longestPathSaved_data();
    void longestPathSaved();
    void linksInSharedFolders_data();
    void linksInSharedFolders();
    void extendedAttributesKept_data();
    void extendedAttributesKept();
    void groupKeptByWritingInPlace();
    void changesOnDiskSeen();
    void outOfMemoryEndsLoad();
    void loadDuringSaveReadsOldOrNew_data();
    void loadDuringSaveReadsOldOrNew();
    void lockOfAnotherProgram_data();
    void lockOfAnotherProgram();

private:
    QString PathOf(const QString& name) const { return Folder.filePath(name); }
    // An empty folder of the running test and data row, inside the test folder.
    QString OwnFolder() const {
        const QString name =
            QString("%1 %2").arg(QTest::currentTestFunction(), QTest::currentDataTag());
        return QDir(Folder.path()).mkdir(name) ? PathOf(name) : QString();
    }
    // Where a file written in place keeps its old content when its folder takes no copy, and a
    // save its note: each test case its own, so that what an earlier case's killed saves left
    // there for their files' next save does not count against this one.
    QString CacheFolder() const { return OwnCache() + "/tarvelo"; }
    QString OwnCache() const {
        return PathOf(
            QString("cache %1 %2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    }
    // The user's cache (as $XDG_CACHE_HOME) of the unprivileged user that
    // FailureWithoutPrivileges runs as, from now on in this test; its program folder.
    QString UseUnprivilegedCache(uid_t uid = 65534) const {
        const QString cache = PathOf(
            QString("cache of %1 %2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
        if (!QDir().mkpath(cache) || ::chown(cache.toLocal8Bit().constData(), uid, uid) != 0)
            return {};
        qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
        return cache + "/tarvelo";
    }
    QTemporaryDir Folder;
};

void TicketFileTest::init() {
    TTicket::Clear();
    QVERIFY(Folder.isValid());
    qputenv("XDG_CACHE_HOME", OwnCache().toLocal8Bit());
}

// Each row names a path, the operation and the exact failure text, a number followed by a message.
// The files the rows need are made here once.
void TicketFileTest::failures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QByteArray>("failure");
    QVERIFY(WriteBytes(PathOf("file"), ExampleRecord));
    // 300 characters exceed the 255 bytes that usual Linux file systems allow for one name, so the
    // system answers ENAMETOOLONG, which is 36.
    const QString longName = PathOf(QString(300, 'n'));
    QTest::newRow("load: missing file")
        << PathOf("missing") << false << QByteArray("2 File not found");
    // A missing folder gives 3 and a missing file gives 2, although the system reports ENOENT for
    // both; the two cases have to be told apart.
    QTest::newRow("load: missing folder")
        << PathOf("nowhere/file") << false << QByteArray("3 Invalid filename");
    QTest::newRow("save: missing folder")
        << PathOf("nowhere/file") << true << QByteArray("3 Invalid filename");
    // Here the system reports ENOTDIR, and the expected failure is the same 3 as for a missing
    // folder.
    QTest::newRow("load: a file used as a folder")
        << PathOf("file/inner") << false << QByteArray("3 Invalid filename");
    QTest::newRow("save: a file used as a folder")
        << PathOf("file/inner") << true << QByteArray("3 Invalid filename");
    QTest::newRow("load: a folder") << Folder.path() << false << QByteArray("5 File access denied");
    QTest::newRow("save: a folder") << Folder.path() << true << QByteArray("5 File access denied");
    QTest::newRow("load: name too long") << longName << false << QByteArray("36 I/O error 36");
    QTest::newRow("save: name too long") << longName << true << QByteArray("36 I/O error 36");
    // Only regular files are ticket files; none of these may block the caller.
    const QByteArray denied = "5 File access denied";
    // Opening a named pipe in the ordinary way waits for a process at its other end. There is none
    // here, so a blocking open would hang until the guard strikes.
    QVERIFY(::mkfifo(PathOf("pipe").toLocal8Bit().constData(), 0666) == 0);
    QTest::newRow("load: a named pipe") << PathOf("pipe") << false << denied;
    QTest::newRow("save: a named pipe") << PathOf("pipe") << true << denied;
    // This device never reports an end, so a load that accepted it would read without stopping.
    QTest::newRow("load: an endless device") << QString("/dev/zero") << false << denied;
    // Every write to /dev/full fails with "no space". Expecting 5 and not 28 shows that the file
    // is refused for its kind, before a write could fail.
    QTest::newRow("save: a device") << QString("/dev/full") << true << denied;
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = PathOf("socket").toLocal8Bit();
    // The path must be shorter than the field, so that at least one of its zero bytes remains as
    // the terminator.
    QVERIFY(socketPath.size() < int(sizeof address.sun_path));
    std::copy_n(socketPath.constData(), socketPath.size(), address.sun_path);
    // Binding creates the socket's entry in the folder. The entry stays after the descriptor is
    // closed, so the rows find a socket nobody listens on.
    QVERIFY(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(listening);
    QTest::newRow("load: a socket") << PathOf("socket") << false << denied;
    QTest::newRow("save: a socket") << PathOf("socket") << true << denied;
}

void TicketFileTest::failures() {
    QFETCH(QString, path);
    QFETCH(bool, save);
    QFETCH(QByteArray, failure);
    // Two tickets are in the list beforehand, so a failed load that cleared, shortened or extended
    // it would show.
    const Tickets before{T(1, 2, "a", "b", 3, 4), T(5, 6, "c", "d", 7, 8)};
    AddTickets(before);
    const HangGuard guard;
    // Both starting values are tried because a failure may neither set nor clear the flag. The
    // second pass also shows that a failure repeats in the same way.
    for (const bool modified : {false, true}) {
        TTicket::Modified = modified;
        QCOMPARE(save ? Save(path) : Load(path), failure);
        QCOMPARE(Describe(ListValues()), Describe(before));
        QCOMPARE(TTicket::Modified, modified);
    }
}

// The modes are set for the unprivileged user who carries out the operation when the tests run as
// the superuser; an ordinary user meets them as the owner.
void TicketFileTest::permissionDenied_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("save");
    // Everyone may enter the test folder; the file or folder below it sets what is denied.
    QVERIFY(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther |
                                                     QFile::ExeGroup));
    // The file's own mode must count. An ordinary user running the test may write the folder, so a
    // save that just put a new file under the name would succeed there.
    QVERIFY(WriteBytes(PathOf("read-only"), ExampleRecord));
    QVERIFY(::chmod(PathOf("read-only").toLocal8Bit().constData(), 0444) == 0);
    QVERIFY(WriteBytes(PathOf("unreadable"), ExampleRecord));
    QVERIFY(::chmod(PathOf("unreadable").toLocal8Bit().constData(), 0) == 0);
    // Mode 0555 lets everyone enter and list the folder but create nothing, so the new file of the
    // last row cannot be made.
    QVERIFY(QDir(Folder.path()).mkdir("protected"));
    QVERIFY(::chmod(PathOf("protected").toLocal8Bit().constData(), 0555) == 0);
    QTest::newRow("save: read-only file") << PathOf("read-only") << true;
    QTest::newRow("load: unreadable file") << PathOf("unreadable") << false;
    QTest::newRow("save: protected folder") << PathOf("protected/new") << true;
}

void TicketFileTest::permissionDenied() {
    QFETCH(QString, path);
    QFETCH(bool, save);
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    // The list is compared inside the operation, because in a child process only the child's copy
    // could have changed. A difference is added to the text and so fails the comparison below.
    const QByteArray failure = FailureWithoutPrivileges([&] {
        const Tickets before = ListValues();
        QByteArray result = save ? Save(path) : Load(path);
        if (Describe(ListValues()) != Describe(before))
            result += " (list changed)";
        return result;
    });
    QCOMPARE(failure, QByteArray("5 File access denied"));
    // Checked in each row, though only one row aims at this file: no denied operation may have
    // altered it.
    QCOMPARE(ReadBytes(PathOf("read-only")), ExampleRecord);
}

// The process uses up its descriptors on purpose, then tries one load and one save.
void TicketFileTest::tooManyOpenFiles() {
    QVERIFY(WriteBytes(PathOf("file"), ExampleRecord));
    rlimit original{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit low = original;
    // Only the soft limit is lowered, so the process may raise it again without privileges. 64
    // keeps the number of descriptors to fill small.
    low.rlim_cur = std::min<rlim_t>(original.rlim_cur, 64);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    QList<int> held;
    // Opens until the first failure; from then on no descriptor is free for the load or the save.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        held.append(fd);
    // Read at once, since the calls that follow may overwrite errno.
    const int openError = errno;
    const QByteArray load = Load(PathOf("file"));
    const QByteArray save = Save(PathOf("new"));
    for (const int fd : held)
        ::close(fd);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &original), 0);

    // The checks wait until the descriptors are closed and the limit is restored. A failing
    // QCOMPARE returns immediately and would otherwise leave later tests without descriptors.
    QCOMPARE(openError, EMFILE);
    QCOMPARE(load, QByteArray("4 Too many open files"));
    QCOMPARE(save, QByteArray("4 Too many open files"));
    // The list was empty before, so the failed load must not have added a single ticket.
    QVERIFY(TTicket::First == nullptr);
}

void TicketFileTest::failedSaveKeepsOldFile_data() {
    QTest::addColumn<bool>("diskFull"); // otherwise a file-size limit
    QTest::addColumn<QByteArray>("failure");
    // On Linux 27 is EFBIG and 28 is ENOSPC; the failure text repeats the system's number.
    QTest::newRow("file-size limit") << false << QByteArray("27 I/O error 27");
    QTest::newRow("disk full") << true << QByteArray("28 I/O error 28");
}

void TicketFileTest::failedSaveKeepsOldFile() {
    QFETCH(bool, diskFull);
    QFETCH(QByteArray, failure);
    // Larger than both bounds used below, 64 KB for a file and 256 KB for the disk, so the save
    // cannot complete.
    const Tickets tickets = ManyTickets(10'000); // about 400 KB
    AddTickets(tickets);
    TTicket::Modified = true;
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/tickets";
    // The limit and the small file system stay with the child process.
    const QByteArray outcome = InChild([&]() -> QByteArray {
        // Mounting comes before the old file is written, because the new file system covers
        // whatever the folder held.
        if (diskFull) {
            if (!MountSmallDisk(folder, "size=256k"))
                return "skip";
        }
        if (!WriteBytes(path, ExampleRecord))
            return "no old file";
        if (!diskFull) {
            // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
            // write fail with EFBIG, which the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t{64} * 1024, rlim_t{64} * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no limit";
        }
        QByteArray result = Save(path);
        // Each broken promise adds its own remark to the result, so one comparison in the parent
        // checks them all and shows which one failed.
        if (ReadBytes(path) != ExampleRecord)
            result += " (old file changed)";
        // The old file must be the only entry: an unfinished new file has to be removed after the
        // failure.
        if (FolderEntries(folder) != "tickets")
            result += " (left: " + FolderEntries(folder) + ")";
        // The flag must still be set, since the tickets have not reached the disk.
        if (Describe(ListValues()) != Describe(tickets) || !TTicket::Modified)
            result += " (list changed)";
        return result;
    });
    // The child can only send bytes, so it returns the word "skip" and the test process does the
    // skipping.
    if (outcome == "skip")
        QSKIP("a small file system cannot be mounted here");
    QCOMPARE(outcome, failure);
}

void TicketFileTest::killedSaveLeavesOldOrNewFile_data() {
    QTest::addColumn<int>("delayMicroseconds"); // from the start of the save to the kill
    // The delays aim at different stages of the save, from its very beginning to 0.12 s later.
    // Which stage a kill hits depends on the machine, so the checks accept either outcome.
    for (const int delay : {0, 2'000, 10'000, 30'000, 60'000, 120'000})
        QTest::addRow("killed after %d us", delay) << delay;
}

void TicketFileTest::killedSaveLeavesOldOrNewFile() {
    QFETCH(int, delayMicroseconds);
    AddTickets(ManyTickets(300'000)); // about 12 MB
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/killed";
    // An undisturbed save of the same list gives the bytes a completed save must have.
    QCOMPARE(Save(folder + "/expected"), QByteArray());
    const QByteArray newBytes = ReadBytes(folder + "/expected");
    QVERIFY(WriteBytes(path, ExampleRecord));
    QVERIFY(SaveKilledAfter(path, delayMicroseconds));
    const QByteArray bytes = ReadBytes(path);
    // Anything else, such as the first part of the new list, is a torn file. The message gives
    // sizes, as the contents are megabytes long.
    QVERIFY2(bytes == ExampleRecord || bytes == newBytes,
             qPrintable(QString("%1 bytes of %2").arg(bytes.size()).arg(newBytes.size())));
    // A killed save cannot remove its unfinished file; it leaves nothing else.
    const QByteArray entries = FolderEntries(folder);
    // The leftover may be a single hidden file beginning with ".killed.", as in ".killed.x
    // expected killed". That listing has exactly two spaces, and a second leftover would add a
    // third.
    QVERIFY2(entries == "expected killed" ||
                 (entries.startsWith(".killed.") && entries.endsWith(" expected killed") &&
                  entries.count(' ') == 2),
             entries.constData());
}

// The save goes through the link. The file behind it gets the new content and keeps mode and
// owner, and the link stays a link.
void TicketFileTest::saveKeepsModeOwnerAndLink() {
    const QString folder = OwnFolder();
    const auto In = [&](const QString& name) { return folder + "/" + name; };
    const QByteArray real = In("real").toLocal8Bit();
    QVERIFY(WriteBytes(In("real"), ExampleRecord));
    QCOMPARE(::chmod(real.constData(), 0640), 0);
    // Only the superuser can give a file to another owner, so for other users the owner is neither
    // set nor checked.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(real.constData(), 65534, 65534), 0);
    // The target is relative, so it has to be resolved from the link's folder and not from the
    // current directory of the process.
    QCOMPARE(::symlink("real", In("link").toLocal8Bit().constData()), 0);
    AddTickets({T(-5, 0.5, "", " ", -1, 7)});

    QCOMPARE(Save(In("link")), QByteArray());
    QCOMPARE(QFileInfo(In("link")).symLinkTarget(), In("real"));
    // Six lines for one ticket, each ending in CR LF. 0.5 becomes " 5.00000000000000E-0001" with a
    // space where a sign would stand, the empty text an empty line, and the text of one blank
    // stays one blank.
    QCOMPARE(ReadBytes(In("real")),
             QByteArray("-5\r\n 5.00000000000000E-0001\r\n\r\n \r\n-1\r\n7\r\n"));
    QCOMPARE(ModeOf(In("real")), mode_t(0640));
    struct stat info {};
    QCOMPARE(::stat(real.constData(), &info), 0);
    if (root) {
        QCOMPARE(info.st_uid, uid_t(65534));
        QCOMPARE(info.st_gid, gid_t(65534));
    }
    QCOMPARE(FolderEntries(folder), QByteArray("link real"));
}

void TicketFileTest::saveFollowsLinks_data() {
    QTest::addColumn<QStringList>(
        "links");                       // "name>target"; a target "@x" is the absolute path of x
    QTest::addColumn<QString>("saved"); // the file that gets the content
    // Here "first" leads to "second" and that to "real", so the save has to follow more than one
    // step.
    QTest::newRow("chain of links") << QStringList{"first>second", "second>real"} << "real";
    QTest::newRow("link into a folder") << QStringList{"first>sub/real"} << "sub/real";
    QTest::newRow("absolute link") << QStringList{"first>@sub/real"} << "sub/real";
    // The last link points to a file that does not exist; the save must create it at the target
    // and leave the link alone.
    QTest::newRow("link to no file yet") << QStringList{"first>sub/new"} << "sub/new";
}

void TicketFileTest::saveFollowsLinks() {
    QFETCH(QStringList, links);
    QFETCH(QString, saved);
    const QString folder = OwnFolder();
    QVERIFY(QDir(folder).mkdir("sub"));
    QVERIFY(WriteBytes(folder + "/real", ExampleRecord));
    QVERIFY(WriteBytes(folder + "/sub/real", ExampleRecord));
    for (const QString& link : links) {
        // "first>@sub/real" splits into the name "first" and the target "@sub/real", which then
        // becomes the test folder's path followed by "/sub/real".
        const QString name = link.section('>', 0, 0);
        QString target = link.section('>', 1);
        if (target.startsWith('@'))
            target = folder + "/" + target.mid(1);
        QCOMPARE(::symlink(target.toLocal8Bit().constData(),
                           (folder + "/" + name).toLocal8Bit().constData()),
                 0);
    }
    // Two listings, the folder's and its subfolder's, since a stray file could be left in either
    // place.
    const QStringList entriesBefore = {FolderEntries(folder), FolderEntries(folder + "/sub")};
    AddTickets({T(1, 2, "a", "b", 3, 4)});

    QCOMPARE(Save(folder + "/first"), QByteArray());
    QCOMPARE(ReadBytes(folder + "/" + saved),
             QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    // A save that put its new file under the link's own name would have turned the link into a
    // regular file.
    for (const QString& link : links)
        QVERIFY(QFileInfo(folder + "/" + link.section('>', 0, 0)).isSymLink());
    // No save may change the listings, except where the target was missing: there "real" in the
    // subfolder becomes "new real".
    QStringList entriesExpected = entriesBefore;
    if (saved == "sub/new")
        entriesExpected[1] = "new real";
    QCOMPARE(QStringList({FolderEntries(folder), FolderEntries(folder + "/sub")}), entriesExpected);
}

void TicketFileTest::newFileTakesModeFromUmask() {
    const QString folder = OwnFolder();
    const auto In = [&](const QString& name) { return folder + "/" + name; };
    // A new file asks for 0666, and the mask 027 takes away group write and all rights of others:
    // 0640. The mask belongs to the whole process, so it is put back before any check can return.
    const mode_t original = ::umask(027);
    const QByteArray result = Save(In("new"));
    ::umask(original);
    QCOMPARE(result, QByteArray());
    QCOMPARE(ModeOf(In("new")), mode_t(0640));
    QCOMPARE(FolderEntries(folder), QByteArray("new"));
}

void TicketFileTest::hardLinkedFileWrittenInPlace() {
    const QString folder = OwnFolder();
    const auto In = [&](const QString& name) { return folder + "/" + name; };
    // A new file would part the names: both keep showing the same file.
    QVERIFY(WriteBytes(In("one"), ExampleRecord));
    // With two names for one file, replacing it by renaming would leave "two" with the old
    // content. The save has to write into the existing file.
    QCOMPARE(::link(In("one").toLocal8Bit().constData(), In("two").toLocal8Bit().constData()), 0);
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    QCOMPARE(Save(In("one")), QByteArray());
    const QByteArray saved = ReadBytes(In("one"));
    QCOMPARE(saved, QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    QCOMPARE(ReadBytes(In("two")), saved);
    // No third entry may stay behind, neither a new file nor a copy of the old content.
    QCOMPARE(FolderEntries(folder), QByteArray("one two"));
}

void TicketFileTest::writableFileInReadOnlyFolderSaved() {
    // No new file can be made in the folder, so the file is written in place.
    QVERIFY(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther |
                                                     QFile::ExeGroup));
    QVERIFY(QDir(Folder.path()).mkdir("locked"));
    // The old content is kept in the user's cache while the file is written.
    const QString cache = ::geteuid() == 0 ? UseUnprivilegedCache() : CacheFolder();
    QVERIFY(!cache.isEmpty());
    QVERIFY(WriteBytes(PathOf("locked/tickets"), ExampleRecord));
    QCOMPARE(::chmod(PathOf("locked/tickets").toLocal8Bit().constData(), 0666), 0);
    QCOMPARE(::chmod(PathOf("locked").toLocal8Bit().constData(), 0555), 0);
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    const QByteArray result =
        FailureWithoutPrivileges([&] { return Save(PathOf("locked/tickets")); });
    QCOMPARE(result, QByteArray());
    QCOMPARE(ReadBytes(PathOf("locked/tickets")),
             QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    QCOMPARE(FolderEntries(PathOf("locked")), QByteArray("tickets"));
    QCOMPARE(FolderEntries(cache), QByteArray());
}

// --- what a save leaves when a call fails, when it is killed, and when two run at once ---------

namespace {

// The bytes a save of `tickets` writes.
QByteArray BytesOf(const Tickets& tickets) {
    // Saves for real into a folder that is removed on return. The current list is lost, so callers
    // add their own tickets afterwards, and faults must be armed only after this call.
    QTemporaryDir scratch;
    TTicket::Clear();
    AddTickets(tickets);
    const bool saved = Save(scratch.filePath("list")).isEmpty();
    TTicket::Clear();
    // The marker matches no ticket file, so a failed save shows up in the caller's comparison
    // instead of passing as an empty file.
    return saved ? ReadBytes(scratch.filePath("list")) : QByteArray("(not saved)");
}

// Gives the file a second name, which makes later saves write it in place.
bool MakeLink(const QString& path, const QString& link) {
    return ::link(path.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0;
}

// Only sizes go into a failure message, since the contents can exceed a megabyte.
QByteArray SizesOf(const QByteArray& bytes, const QByteArray& old, const QByteArray& now) {
    return QByteArray::number(bytes.size()) + " bytes; old " + QByteArray::number(old.size()) +
           ", new " + QByteArray::number(now.size());
}

// Each child saves its own list into `path` once; true when both said the save succeeded.
bool TwoSavesAtOnce(const QString& path, const Tickets& first, const Tickets& second) {
    // Both children are started before either is waited for, so their saves can overlap.
    QList<pid_t> children;
    for (const Tickets* list : {&first, &second}) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child starts with a copy of the parent's list, which must not get into its file.
            TTicket::Clear();
            AddTickets(*list);
            ::_exit(Save(path).isEmpty() ? 0 : 1);
        }
        children.append(child);
    }
    bool succeeded = true;
    for (const pid_t child : children) {
        int status = 0;
        // "succeeded" stands last on purpose: waitpid is then called for each child even after an
        // earlier one failed, and none is left unreaped.
        succeeded = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0 && succeeded;
    }
    return succeeded;
}

// The address space this process takes now.
rlim_t AddressSpaceInUse() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The first number in statm is the size in pages. With 4096-byte pages, 50000 pages make
    // 204800000 bytes.
    return statm.readAll().split(' ').value(0).toULongLong() * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

// Each row makes one kind of call fail at a chosen point and states the failure text and what the
// file holds afterwards.
void TicketFileTest::faultsLeaveOldOrNewFile_data() {
    QTest::addColumn<bool>("inPlace"); // the file has a second name, so it is written in place
    QTest::addColumn<int>("call");     // Faults::Call
    QTest::addColumn<int>("nth");      // the first call that fails
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("onwards");       // every later call fails too
    QTest::addColumn<bool>("anyFile");       // the call on any file, else on the file saved
    QTest::addColumn<QByteArray>("failure"); // empty: the save succeeds
    QTest::addColumn<QString>("after");      // old, new, or kept: cut, the old content kept aside

    // Turns the enumerator and the texts into the column types. The arguments follow the order of
    // the columns, and the three flags look alike, so a swapped pair would still compile.
    const auto row = [](const char* name, bool inPlace, Faults::Call call, int nth, int error,
                        bool onwards, bool anyFile, const char* failure, const char* after) {
        QTest::newRow(name) << inPlace << int(call) << nth << error << onwards << anyFile
                            << QByteArray(failure) << QString(after);
    };
    using enum Faults::Call;
    const char* io = "5 I/O error 5";
    const char* full = "28 I/O error 28";
    // The new list takes two writes; the old one is written back after a failure.
    row("in place: 1st write, input-output error", true, Write, 1, EIO, false, false, io, "old");
    row("in place: 2nd write, input-output error", true, Write, 2, EIO, false, false, io, "old");
    row("in place: 1st write, disk full", true, Write, 1, ENOSPC, false, false, full, "old");
    row("in place: 2nd write, disk full", true, Write, 2, ENOSPC, false, false, full, "old");
    // Error 0 is the write that succeeds without taking a byte. Repeating it would go on for ever,
    // so the save must give up and report 5.
    row("in place: a write takes no byte", true, Write, 1, 0, false, false, io, "old");
    row("in place: sync", true, Fsync, 1, EIO, false, false, io, "old");
    row("in place: sync while writing", true, DataSync, 1, EIO, false, false, io, "old");
    // A failing close does not fail the save: success is reported and the new content is expected,
    // although every later close fails too.
    row("in place: close", true, Close, 1, EIO, true, false, "", "new");
    // The lack of room is noticed before the old content is overwritten.
    row("in place: no room for the new size", true, Fallocate, 1, ENOSPC, false, false, full,
        "old");
    // EOPNOTSUPP means that space cannot be reserved in advance, not that there is none, so the
    // save goes on without it.
    row("in place: size cannot be reserved", true, Fallocate, 1, EOPNOTSUPP, false, false, "",
        "new");
    // With any file counted, the first write is the one to the copy of the old content. Without
    // that copy the file itself must not be touched.
    row("in place: copy cannot be written", true, Write, 1, EIO, false, true, io, "old");
    row("in place: copy cannot be synced", true, Fsync, 1, EIO, false, true, io, "old");
    // Every write to the file fails, including those that would restore it. The copy is another
    // file and not affected, so it must remain as the only full version of the old list.
    row("in place: old content cannot be put back", true, Write, 1, EIO, true, false, io, "kept");
    // When the file is replaced, the writes go to a new file whose identity is unknown beforehand.
    // These rows therefore count calls on any file; a fault tied to the old file would not be met.
    row("replaced: 1st write, input-output error", false, Write, 1, EIO, false, true, io, "old");
    row("replaced: 2nd write, disk full", false, Write, 2, ENOSPC, false, true, full, "old");
    row("replaced: a write takes no byte", false, Write, 1, 0, false, true, io, "old");
    row("replaced: sync", false, Fsync, 1, EIO, false, true, io, "old");
    row("replaced: sync while writing", false, DataSync, 1, EIO, false, true, io, "old");
    row("replaced: close", false, Close, 1, EIO, true, true, "", "new");
    // The rename has already happened, so the name shows the new content and the save counts as
    // done.
    row("replaced: folder sync after the rename", false, FolderFsync, 1, EIO, false, true, "",
        "new");
}

void TicketFileTest::faultsLeaveOldOrNewFile() {
    QFETCH(bool, inPlace);
    QFETCH(int, call);
    QFETCH(int, nth);
    QFETCH(int, error);
    QFETCH(bool, onwards);
    QFETCH(bool, anyFile);
    QFETCH(QByteArray, failure);
    QFETCH(QString, after);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    if (Faults::Call(call) == Faults::Call::DataSync && InMemory(folder))
        QSKIP("a file system in memory has no write-back to sync ahead of the save");
    const QString path = folder + "/one";
    const QByteArray oldBytes = BytesOf(ManyTickets(20'000));
    const Tickets tickets = ManyTickets(30'000); // over 1 MB: two writes
    const QByteArray newBytes = BytesOf(tickets);
    QVERIFY(WriteBytes(path, oldBytes));
    if (inPlace)
        QVERIFY(MakeLink(path, folder + "/two"));
    AddTickets(tickets);
    TTicket::Modified = true;

    const HangGuard guard;
    Faults::Arm({Faults::Call(call), nth, error,
                 anyFile ? Faults::FileIdentity{} : Faults::IdentityOf(path), onwards});
    QByteArray result = Save(path);
    const int calls = Faults::Seen();
    Faults::Disarm();

    QVERIFY2(calls >= nth, "the call that should fail was not made");
    const QByteArray bytes = ReadBytes(path);
    const QString copy = QString::fromStdString(FindKeptCopy(path.toStdString()));
    if (after == "kept") {
        QVERIFY(!copy.isEmpty());
        QCOMPARE(result, failure + ". Прежнее содержимое файла сохранено в файле " + copy.toUtf8());
        QVERIFY(KeptContent(copy) == oldBytes);
        // The next save that completes removes the copy.
        QCOMPARE(Save(path), QByteArray());
        QVERIFY(ReadBytes(path) == newBytes);
        QVERIFY(!QFile::exists(copy));
        TTicket::Modified = true;
    } else {
        QCOMPARE(result, failure);
        QVERIFY2(bytes == (after == "old" ? oldBytes : newBytes),
                 SizesOf(bytes, oldBytes, newBytes).constData());
        QCOMPARE(copy, QString());
    }
    if (inPlace)
        QVERIFY(ReadBytes(folder + "/two") == ReadBytes(path));
    QCOMPARE(FolderEntries(folder), QByteArray(inPlace ? "one two" : "one"));
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
    QCOMPARE(TTicket::Modified, !failure.isEmpty());
    QCOMPARE(ListValues().size(), tickets.size());
}

namespace {

// A step of an in-place save, by the call that starts it.
struct SaveStep {
    const char* Name;
    Faults::Call Which;
    int Nth;
    bool OnFile; // a call on the file saved, else on any file
};

constexpr SaveStep InPlaceSteps[] = {
    {"copy", Faults::Call::Write, 1, false}, // the copy's first bytes
    {"copy sync", Faults::Call::Fsync, 1, false},
    {"index", Faults::Call::Rename, 1, false}, // the index that names the copy
    {"reserve", Faults::Call::Fallocate, 1, true},
    {"write", Faults::Call::Write, 1, true},
    {"write, 2nd piece", Faults::Call::Write, 2, true},
    {"cut", Faults::Call::Truncate, 1, true},
    {"sync", Faults::Call::Fsync, 1, true},
    {"drop", Faults::Call::Unlink, 1, false}, // the copy removed
    {"drop index", Faults::Call::Unlink, 2, false},
};

const SaveStep* StepNamed(const QString& name) {
    for (const SaveStep& step : InPlaceSteps)
        if (name == step.Name)
            return &step;
    return nullptr;
}

// Saves `tickets` into `path` in a child process that is killed (SIGKILL) as it reaches `step`;
// true when it was killed there, false when the save ran to its end.
bool SaveKilledAt(const QString& path, const Tickets& tickets, const SaveStep& step) {
    TTicket::Clear();
    AddTickets(tickets);
    const Faults::FileIdentity file =
        step.OnFile ? Faults::IdentityOf(path) : Faults::FileIdentity{};
    const pid_t child = ::fork();
    if (child == 0) {
        Faults::Arm({step.Which, step.Nth, EIO, file, false, true});
        Save(path);
        ::_exit(0);
    }
    TTicket::Clear();
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

} // namespace

void TicketFileTest::killedInPlaceSaveRecoverable_data() {
    QTest::addColumn<QString>("first");  // the step the save is killed at
    QTest::addColumn<QString>("second"); // the step the next save is killed at; empty: none
    for (const SaveStep& step : InPlaceSteps)
        QTest::addRow("%s", step.Name) << QString(step.Name) << QString();
    // The next save after a kill that left the file damaged, or whole with its copy pending.
    for (const char* first : {"reserve", "write", "write, 2nd piece", "cut", "sync"})
        for (const SaveStep& step : InPlaceSteps)
            QTest::addRow("%s, then %s", first, step.Name) << QString(first) << QString(step.Name);
}

void TicketFileTest::killedInPlaceSaveRecoverable() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/one";
    const QByteArray oldBytes = BytesOf(ManyTickets(20'000));
    const Tickets firstList = ManyTickets(30'000); // over 1 MB: two writes
    const Tickets secondList = ManyTickets(30'001);
    const QByteArray firstBytes = BytesOf(firstList);
    const QByteArray secondBytes = BytesOf(secondList);
    QVERIFY(WriteBytes(path, oldBytes));
    QVERIFY(MakeLink(path, folder + "/two"));
    const HangGuard guard;

    QVERIFY2(SaveKilledAt(path, firstList, *StepNamed(first)), "the step was not reached");
    if (!second.isEmpty())
        SaveKilledAt(path, secondList, *StepNamed(second));

    // A whole file (old or new) offers nothing; any other holds a copy of the last whole list.
    const QByteArray bytes = ReadBytes(path);
    const QString copy = QString::fromStdString(FindKeptCopy(path.toStdString()));
    const bool whole = bytes == oldBytes || bytes == firstBytes || bytes == secondBytes;
    QVERIFY2(whole != !copy.isEmpty(),
             qPrintable(QString("%1 bytes, copy '%2'").arg(bytes.size()).arg(copy)));
    if (!copy.isEmpty()) {
        const QByteArray kept = KeptContent(copy);
        QVERIFY2(kept == oldBytes || kept == firstBytes,
                 SizesOf(kept, oldBytes, firstBytes).constData());
        QCOMPARE(QString::fromStdString(FindKeptCopy((folder + "/two").toStdString())), copy);
    }
    QVERIFY(ReadBytes(folder + "/two") == bytes);

    // A save that runs to its end leaves nothing behind, here or in the cache.
    AddTickets(secondList);
    QCOMPARE(Save(path), QByteArray());
    QVERIFY(ReadBytes(path) == secondBytes);
    QCOMPARE(FindKeptCopy(path.toStdString()), std::string());
    QCOMPARE(FolderEntries(folder), QByteArray("one two"));
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
}

void TicketFileTest::copyOfGoneFileNeverOffered_data() {
    QTest::addColumn<bool>("reused"); // a new file takes the deleted file's identity
    QTest::newRow("file deleted") << false;
    QTest::newRow("file deleted, its inode reused") << true;
}

void TicketFileTest::copyOfGoneFileNeverOffered() {
    QFETCH(bool, reused);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/one";
    QVERIFY(WriteBytes(path, BytesOf(ManyTickets(20'000))));
    QVERIFY(MakeLink(path, folder + "/two"));
    const Faults::FileIdentity identity = Faults::IdentityOf(path);
    QVERIFY(SaveKilledAt(path, ManyTickets(30'000), *StepNamed("write")));
    QVERIFY(!FindKeptCopy(path.toStdString()).empty());
    // Made before the file is deleted, it cannot take the file's inode.
    QString other = folder + "/other";
    QVERIFY(WriteBytes(other, ExampleRecord));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::remove(folder + "/two"));

    // New files until one gets the old file's inode, where the file system gives it again.
    for (int attempt = 0; reused && !(Faults::IdentityOf(other).Inode == identity.Inode &&
                                      Faults::IdentityOf(other).Device == identity.Device);
         ++attempt) {
        if (attempt == 1000) {
            // (tmpfs, Debian 13's /tmp.) The killed save's copy goes, so that no later case
            // finds it.
            QDir(CacheFolder()).removeRecursively();
            QSKIP("this file system gives no inode again soon");
        }
        const QString next = folder + QString("/other%1").arg(attempt);
        QVERIFY(WriteBytes(next, ExampleRecord));
        QVERIFY(QFile::remove(other));
        other = next;
    }
    QCOMPARE(FindKeptCopy(other.toStdString()), std::string());
    QCOMPARE(ReadBytes(other), ExampleRecord);
    // The copy and its index are gone: nothing of the killed save is left.
    QCOMPARE(FolderEntries(folder), QFileInfo(other).fileName().toUtf8());
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
}

void TicketFileTest::notedStaleFilesRemoved() {
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/tickets";
    QVERIFY(WriteBytes(path, ExampleRecord));
    // A save killed once it noted these names: only the hidden files of "tickets" are its own, a
    // kept copy (".kept") among them while no index names it.
    const QStringList names = {".tickets.abcdefgh",     ".tickets.0123wxyz",   ".tickets.held0000",
                               ".tickets.short",        ".tickets.abcdefgh.x", ".other.abcdefgh",
                               ".tickets.killed00.kept"};
    const pid_t child = ::fork();
    if (child == 0) {
        SaveNote note(path.toStdString(), IsKeptCopyInUse);
        for (const QString& name : names)
            note.Add(path.toStdString(), (folder + "/" + name).toStdString());
        ::_exit(note.Noted() ? 0 : 1); // as a kill would: the note stays
    }
    int status = 0;
    QVERIFY(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const QString& name : names)
        QVERIFY(WriteBytes(folder + "/" + name, "part of a list"));
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    {
        // A save still writing its hidden file holds it locked.
        OpenFile held((folder + "/.tickets.held0000").toStdString(), O_RDONLY);
        QVERIFY(held.TryLock(false));
        QCOMPARE(Save(path), QByteArray());
    }
    QCOMPARE(FolderEntries(folder),
             QByteArray(".other.abcdefgh .tickets.abcdefgh.x .tickets.held0000 .tickets.short "
                        "tickets"));
    // The held file is still named: the next save removes it.
    QVERIFY(QFile::remove(folder + "/.other.abcdefgh"));
    QCOMPARE(Save(path), QByteArray());
    QCOMPARE(FolderEntries(folder), QByteArray(".tickets.abcdefgh.x .tickets.short tickets"));
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
}

void TicketFileTest::killedSaveFilesRemovedWithoutReadingFolder_data() {
    QTest::addColumn<bool>("inPlace"); // the file has a second name: the save keeps a copy first
    QTest::addColumn<bool>("byOpen");  // found at an Open of the file, else at its next save
    for (const bool inPlace : {false, true})
        for (const bool byOpen : {false, true})
            QTest::addRow("%s, then %s", inPlace ? "in place" : "replaced",
                          byOpen ? "opened" : "saved")
                << inPlace << byOpen;
}

void TicketFileTest::killedSaveFilesRemovedWithoutReadingFolder() {
    QFETCH(bool, inPlace);
    QFETCH(bool, byOpen);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/one";
    QVERIFY(WriteBytes(path, ExampleRecord));
    if (inPlace)
        QVERIFY(MakeLink(path, folder + "/two"));
    // Many other files, one of them named as a hidden file of "one" that no save of it made: it
    // stays, since no save looks through the folder.
    for (int i = 0; i < 1000; ++i)
        QVERIFY(WriteBytes(folder + QString("/other%1").arg(i), "x"));
    QVERIFY(WriteBytes(folder + "/.one.abcdefgh", "part of a list"));
    const QByteArray before = FolderEntries(folder);
    // Killed at its first write: the new file's content, or the copy's.
    const SaveStep firstWrite{"first write", Faults::Call::Write, 1, false};
    QVERIFY(SaveKilledAt(path, ManyTickets(300), firstWrite));
    QVERIFY(FolderEntries(folder) != before);

    const int folderReads = Faults::FoldersOpened();
    if (byOpen) {
        QCOMPARE(FindKeptCopy(path.toStdString()), std::string());
        QCOMPARE(ReadBytes(path), ExampleRecord);
    } else {
        AddTickets(ManyTickets(300));
        QCOMPARE(Save(path), QByteArray());
        QCOMPARE(Faults::FoldersOpened(), folderReads);
        QVERIFY(ReadBytes(path) == BytesOf(ManyTickets(300)));
    }
    QCOMPARE(FolderEntries(folder), before);
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
}

// At about 40 bytes a ticket the new list takes 1.6 MB and would fit into 2 MB alone. The old file
// and its copy already take 1.6 MB, and growing the file needs another 0.8 MB, so the disk is
// full.
void TicketFileTest::inPlaceSaveOnFullDisk() {
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/one";
    const QByteArray oldBytes = BytesOf(ManyTickets(20'000)); // about 0.8 MB
    const Tickets tickets = ManyTickets(40'000);
    AddTickets(tickets);
    TTicket::Modified = true;
    const QByteArray outcome = InChild([&]() -> QByteArray {
        if (!MountSmallDisk(folder, "size=2m"))
            return "skip";
        if (!WriteBytes(path, oldBytes) || !MakeLink(path, folder + "/two"))
            return "no old file";
        QByteArray result = Save(path);
        // Both names are compared, since both must still lead to the complete old content.
        if (ReadBytes(path) != oldBytes || ReadBytes(folder + "/two") != oldBytes)
            result += " (old file changed)";
        if (FolderEntries(folder) != "one two")
            result += " (left: " + FolderEntries(folder) + ")";
        if (ListValues().size() != tickets.size() || !TTicket::Modified)
            result += " (list changed)";
        return result;
    });
    if (outcome == "skip")
        QSKIP("a small file system cannot be mounted here");
    QCOMPARE(outcome, QByteArray("28 I/O error 28"));
}

void TicketFileTest::twoSavesNeverInterleave_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

void TicketFileTest::twoSavesNeverInterleave() {
    QFETCH(bool, inPlace);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/shared";
    const Tickets first = ManyTickets(30'000);
    // One ticket more than the first list, so the two results differ in length and a mixture of
    // them matches neither.
    const Tickets second = ManyTickets(30'001);
    const QByteArray firstBytes = BytesOf(first);
    const QByteArray secondBytes = BytesOf(second);
    QVERIFY(WriteBytes(path, ExampleRecord));
    if (inPlace)
        QVERIFY(MakeLink(path, folder + "/other"));
    // Whether the two saves really overlap is up to the scheduler, hence many rounds. The file
    // left by one round is the old file of the next.
    for (int round = 0; round < 30; ++round) {
        QVERIFY(TwoSavesAtOnce(path, first, second));
        const QByteArray bytes = ReadBytes(path);
        QVERIFY2(bytes == firstBytes || bytes == secondBytes,
                 qPrintable(QString("round %1: %2").arg(round).arg(bytes.size())));
        if (inPlace)
            QVERIFY(ReadBytes(folder + "/other") == bytes);
    }
    // After 60 saves no unfinished file or copy may be left.
    QCOMPARE(FolderEntries(folder), QByteArray(inPlace ? "other shared" : "shared"));
}

void TicketFileTest::replacedFilesClosed_data() {
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("tickets");
    QTest::newRow("one save of a long list") << 1 << 40'000;
    QTest::newRow("saves in a row") << 30 << 100;
}

// A save leaves the closing of the file it replaced and of its note to the background, where
// closing frees what they held: once done, none of them is held open, and the next save of the
// file does not wait for the one before.
void TicketFileTest::replacedFilesClosed() {
    QFETCH(int, saves);
    QFETCH(int, tickets);
    HangGuard guard;
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/tickets";
    QVERIFY(WriteBytes(path, ExampleRecord));
    AddTickets(ManyTickets(tickets));
    for (int save = 0; save < saves; ++save)
        QCOMPARE(Save(path), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(RemovedFilesHeldOpen(Folder.path()), QStringList(), 10'000);
    QCOMPARE(FolderEntries(folder), QByteArray("tickets"));
    QVERIFY(!QFileInfo::exists(CacheFolder()));
    TTicket::Clear();
    QCOMPARE(Load(path), QByteArray());
    QCOMPARE(TTicket::Count(), tickets);
}

void TicketFileTest::plantedNamesNeverBlockSave_data() {
    QTest::addColumn<QString>("kind"); // what another user puts at the names
    QTest::addColumn<bool>("inPlace");
    for (const char* kind : {"file", "link", "folder", "pipe"})
        for (const bool inPlace : {false, true})
            QTest::addRow("%s, %s", kind, inPlace ? "written in place" : "replaced")
                << QString(kind) << inPlace;
}

void TicketFileTest::plantedNamesNeverBlockSave() {
    QFETCH(QString, kind);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("two other users are needed, which only the superuser can be");
    constexpr uid_t planter = 65534;
    constexpr uid_t saver = 65533;
    QVERIFY(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther |
                                                     QFile::ExeGroup));
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0711), 0);
    // A folder everyone may write, with the sticky bit, as /tmp.
    const QString shared = folder + "/shared";
    QCOMPARE(::mkdir(shared.toLocal8Bit().constData(), 0777), 0);
    QCOMPARE(::chmod(shared.toLocal8Bit().constData(), 01777), 0);
    const QString path = shared + "/tickets";
    QVERIFY(WriteBytes(path, ExampleRecord));
    QCOMPARE(::chown(path.toLocal8Bit().constData(), saver, saver), 0);
    if (inPlace)
        QVERIFY(MakeLink(path, shared + "/other"));
    const Faults::FileIdentity identity = Faults::IdentityOf(path);
    // The names a save of the file took before, or might take: the copy's name of old, and
    // names of the hidden files' and kept copies' form.
    QStringList planted = {
        QString(".tickets.kept-%1-%2").arg(identity.Device, 0, 16).arg(identity.Inode, 0, 16)};
    for (const char* random : {"aaaaaaaa", "zzzzzzzz", "00000000", "abcd1234"})
        planted << QString(".tickets.%1").arg(random) << QString(".tickets.%1.kept").arg(random);
    const QString bait = folder + "/bait";
    QVERIFY(WriteBytes(bait, "the planter's file"));
    QCOMPARE(::chmod(bait.toLocal8Bit().constData(), 0666), 0);
    QCOMPARE(AsUser(planter,
                    [&]() -> QByteArray {
                        for (const QString& name : planted) {
                            const QByteArray at = (shared + "/" + name).toLocal8Bit();
                            const bool made =
                                kind == "file" ? WriteBytes(shared + "/" + name, "x")
                                : kind == "link"
                                    ? ::symlink(bait.toLocal8Bit().constData(), at.constData()) == 0
                                : kind == "folder" ? ::mkdir(at.constData(), 0777) == 0
                                                   : ::mkfifo(at.constData(), 0666) == 0;
                            if (!made)
                                return "not planted: " + at;
                        }
                        return {};
                    }),
             QByteArray());
    const QString cache = UseUnprivilegedCache(saver);
    QVERIFY(!cache.isEmpty());
    AddTickets({T(1, 2, "a", "b", 3, 4)});

    QCOMPARE(AsUser(saver, [&] { return Save(path); }), QByteArray());
    QCOMPARE(ReadBytes(path), QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    QCOMPARE(ReadBytes(bait), QByteArray("the planter's file"));
    // The planted names stay as they were; the save leaves nothing of its own.
    QStringList expected = planted;
    expected << "tickets";
    if (inPlace)
        expected << "other";
    expected.sort();
    QCOMPARE(FolderEntries(shared), expected.join(' ').toUtf8());
    QCOMPARE(FolderEntries(cache), QByteArray());
}

void TicketFileTest::longestPathSaved_data() {
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("inPlace");
    for (const int length : {1, 12, 200})
        for (const bool exists : {false, true})
            for (const bool inPlace : {false, true})
                if (exists || !inPlace)
                    QTest::addRow("name of %d bytes, %s", length,
                                  !exists   ? "new file"
                                  : inPlace ? "written in place"
                                            : "replaced")
                        << length << exists << inPlace;
}

void TicketFileTest::longestPathSaved() {
    QFETCH(int, nameLength);
    QFETCH(bool, exists);
    QFETCH(bool, inPlace);
    constexpr int PathLength = 4089; // a few bytes short of the longest path the system takes
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    // Folders of long names down to the depth that leaves room for the name.
    QByteArray deep = folder.toLocal8Bit();
    while (PathLength - deep.size() - 1 - nameLength > 0) {
        const int part = std::min(200, PathLength - int(deep.size()) - 2 - nameLength);
        if (part <= 0)
            break;
        deep += '/' + QByteArray(part, 'd');
        QCOMPARE(::mkdir(deep.constData(), 0700), 0);
    }
    const QString path = QString::fromLocal8Bit(deep + '/' + QByteArray(nameLength, 'n'));
    QCOMPARE(path.toLocal8Bit().size(), PathLength);
    if (exists)
        QVERIFY(WriteBytes(path, ExampleRecord));
    if (inPlace)
        QVERIFY(MakeLink(path, QString::fromLocal8Bit(deep + "/l")));
    AddTickets({T(1, 2, "a", "b", 3, 4)});

    QCOMPARE(Save(path), QByteArray());
    QCOMPARE(ReadBytes(path), QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    QCOMPARE(FolderEntries(QString::fromLocal8Bit(deep)).count(' '), inPlace ? 1 : 0);
    QCOMPARE(FolderEntries(CacheFolder()), QByteArray());
}

void TicketFileTest::linksInSharedFolders_data() {
    // In such a folder a link is followed if it belongs to the user who saves, here the superuser,
    // or to the folder's owner. Any other link could lead the save to a file its user did not
    // choose.
    QTest::addColumn<uid_t>("linkOwner");
    QTest::addColumn<uid_t>("folderOwner");
    QTest::addColumn<bool>("followed");
    // In a folder everyone may write, with the sticky bit (as /tmp).
    QTest::newRow("someone else's link") << uid_t(65534) << uid_t(0) << false;
    QTest::newRow("own link") << uid_t(0) << uid_t(0) << true;
    QTest::newRow("the folder owner's link") << uid_t(65534) << uid_t(65534) << true;
}

void TicketFileTest::linksInSharedFolders() {
    QFETCH(uid_t, linkOwner);
    QFETCH(uid_t, folderOwner);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("links of other users can only be made by the superuser");
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QByteArray shared = (folder + "/shared").toLocal8Bit();
    const QByteArray link = shared + "/tickets";
    const QString victim = folder + "/private";
    QVERIFY(WriteBytes(victim, ExampleRecord));
    QCOMPARE(::mkdir(shared.constData(), 0777), 0);
    // The umask reduces the mode given to mkdir, and the sticky bit is needed too, so the mode is
    // set again explicitly.
    QCOMPARE(::chmod(shared.constData(), 01777), 0);
    QCOMPARE(::chown(shared.constData(), folderOwner, folderOwner), 0);
    QCOMPARE(::symlink(victim.toLocal8Bit().constData(), link.constData()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change the private
    // file.
    QCOMPARE(::lchown(link.constData(), linkOwner, linkOwner), 0);
    AddTickets({T(1, 2, "a", "b", 3, 4)});

    const QByteArray result = Save(QString::fromLocal8Bit(link));
    QCOMPARE(result, QByteArray(followed ? "" : "5 File access denied"));
    // The private file may keep its old content only if the link was not followed, and must have
    // lost it if it was.
    QCOMPARE(ReadBytes(victim) == ExampleRecord, !followed);
    QVERIFY(QFileInfo(QString::fromLocal8Bit(link)).isSymLink());
    QCOMPARE(FolderEntries(QString::fromLocal8Bit(shared)), QByteArray("tickets"));
    QCOMPARE(FolderEntries(folder), QByteArray("private shared"));
}

void TicketFileTest::extendedAttributesKept_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

void TicketFileTest::extendedAttributesKept() {
    QFETCH(bool, inPlace);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QByteArray path = (folder + "/tickets").toLocal8Bit();
    QVERIFY(WriteBytes(folder + "/tickets", ExampleRecord));
    // This call also finds out whether the file system takes such attributes. The length 6 leaves
    // out the terminating zero.
    if (::setxattr(path.constData(), "user.note", "Moscow", 6, 0) != 0)
        QSKIP("this file system keeps no extended attributes");
    // An attribute with an empty value still exists. A copy that passes over values of length 0
    // would lose it.
    QCOMPARE(::setxattr(path.constData(), "user.empty", "", 0, 0), 0);
    if (inPlace)
        QVERIFY(MakeLink(folder + "/tickets", folder + "/other"));
    AddTickets({T(1, 2, "a", "b", 3, 4)});

    QCOMPARE(Save(folder + "/tickets"), QByteArray());
    char value[16] = {};
    QCOMPARE(::getxattr(path.constData(), "user.note", value, sizeof value), ssize_t(6));
    // The buffer starts as zeros and the value fills 6 of its 16 bytes, so the text ends where the
    // value does.
    QCOMPARE(QByteArray(value), QByteArray("Moscow"));
    // Length 0 means present and empty; a missing attribute would give -1.
    QCOMPARE(::getxattr(path.constData(), "user.empty", value, sizeof value), ssize_t(0));
    QCOMPARE(ReadBytes(folder + "/tickets"),
             QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
}

void TicketFileTest::groupKeptByWritingInPlace() {
    if (::geteuid() != 0)
        QSKIP("a file of a group its owner is not in can only be made by the superuser");
    QVERIFY(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther |
                                                     QFile::ExeGroup));
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
    const QByteArray path = (folder + "/tickets").toLocal8Bit();
    QVERIFY(WriteBytes(folder + "/tickets", ExampleRecord));
    // Owned by the user, of a group the user is not in: a new file could not take the group.
    QCOMPARE(::chown(path.constData(), 65534, 0), 0);
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    // Others may write the folder: the old content is kept in the user's own cache.
    const QString cache = UseUnprivilegedCache();
    QVERIFY(!cache.isEmpty());

    const QByteArray result = FailureWithoutPrivileges([&] { return Save(folder + "/tickets"); });
    QCOMPARE(result, QByteArray());
    struct stat info {};
    QCOMPARE(::stat(path.constData(), &info), 0);
    QCOMPARE(info.st_gid, gid_t(0));
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadBytes(folder + "/tickets"),
             QByteArray("1\r\n 2.00000000000000E+0000\r\na\r\nb\r\n3\r\n4\r\n"));
    QCOMPARE(FolderEntries(folder), QByteArray("tickets"));
    QCOMPARE(FolderEntries(cache), QByteArray());
}

void TicketFileTest::changesOnDiskSeen() {
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const std::string path = (folder + "/tickets").toStdString();
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    // Two objects are bound to the same path. Each remembers the state it saw last, so a save
    // through one is a foreign change to the other.
    TTextFile mine;
    mine.Assign(path);
    TTextFile other;
    other.Assign(path);
    QVERIFY(!mine.ChangedOnDisk()); // no file yet
    TTicket::SaveToFile(mine);
    QVERIFY(!mine.ChangedOnDisk());
    // Saving again through the same object must refresh what it remembers, or its own write would
    // look like someone else's.
    TTicket::SaveToFile(mine);
    QVERIFY(!mine.ChangedOnDisk());

    TTicket::SaveToFile(other); // a new file takes the name
    QVERIFY(mine.ChangedOnDisk());
    // Loading counts as seeing the file, so the change reported just before is settled.
    TTicket::LoadFromFile(mine);
    QVERIFY(!mine.ChangedOnDisk());
    // The second name makes the next save write in place. The file then stays the same one, so the
    // change has to be noticed by more than the file's identity.
    QVERIFY(MakeLink(folder + "/tickets", folder + "/second"));
    TTicket::SaveToFile(other); // the same file, written in place
    QVERIFY(mine.ChangedOnDisk());
    mine.Assign(path); // bound anew: nothing seen yet
    QVERIFY(!mine.ChangedOnDisk());
    // Something has to be seen first, so that the removal below is a real difference from the
    // remembered state.
    TTicket::LoadFromFile(mine);
    QVERIFY(QFile::remove(folder + "/tickets"));
    QVERIFY(!mine.ChangedOnDisk()); // a missing file loses nothing when written
}

void TicketFileTest::outOfMemoryEndsLoad() {
    if (SanitizedBuild)
        QSKIP("the sanitizers need more address space than the limit leaves");
    // Tickets of 200-byte texts, more of them than fit into the address space left.
    const QByteArray text(200, 'x');
    // One record is 438 bytes: 3 + 25 + 202 + 202 + 3 + 3. 400,000 of them make about 175 MB, far
    // more than the 48 MB of address space left to the load.
    const QByteArray record =
        "7\r\n 4.25365368258796E+0004\r\n" + text + "\r\n" + text + "\r\n0\r\n2\r\n";
    const int count = 400'000;
    {
        QFile file(PathOf("huge"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written in blocks of 1000 records, 400 times, so the test itself does not hold the whole
        // file in memory.
        const QByteArray block = record.repeated(1000);
        for (int i = 0; i < count / 1000; ++i)
            QCOMPARE(file.write(block), block.size());
    }
    // A ticket that is already there shows whether the load keeps the earlier list when memory
    // runs out.
    AddTickets({T(1, 2, "a", "b", 3, 4)});
    TTicket::Modified = false;
    const QByteArray outcome = InChild([&]() -> QByteArray {
        // The limit counts the whole address space, including what the process uses already, so
        // the allowance is added to that.
        const rlim_t limit = AddressSpaceInUse() + rlim_t{48} * 1024 * 1024;
        if (limit < 48 * 1024 * 1024)
            return "no address space size";
        // Only the soft limit is lowered; the hard one stays unlimited so that the limit can be
        // lifted again after the load.
        const rlimit low{limit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &low) != 0)
            return "no limit";
        const QByteArray result = Load(PathOf("huge"));
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &none);
        // Copying the list takes memory too, so it waits until the limit is lifted.
        const Tickets read = ListValues();
        QByteArray verdict = result;
        // At least one ticket must have been added to the earlier one. The full file would give
        // 400,001 tickets, and a count that high would mean that memory never ran out.
        if (read.size() <= 1 || read.size() > count)
            verdict += " (" + QByteArray::number(read.size()) + " tickets)";
        if (read.value(0).Number != 1)
            verdict += " (earlier tickets lost)";
        // Index 0 is the earlier ticket. The class comes from the last line of a record, so a
        // value of 2 together with both full texts shows that the ticket was read to its end.
        for (qsizetype i = 1; i < read.size(); ++i)
            if (read[i].From != text || read[i].To != text || read[i].Class != 2) {
                verdict += " (ticket " + QByteArray::number(i) + " cut)";
                break;
            }
        // The flag was cleared before the load. The tickets that were added have changed the list,
        // so it must be set although the load failed.
        if (!TTicket::Modified)
            verdict += " (not modified)";
        return verdict;
    });
    QCOMPARE(outcome, QByteArray("Out of memory"));
    // The large file is removed at once and does not take up the disk for the rest of the run.
    QFile::remove(PathOf("huge"));
}

void TicketFileTest::loadDuringSaveReadsOldOrNew_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

// Another instance saves while this one opens the file: each load is the list before that save
// or the list after it, at whatever moment of the save it begins.
void TicketFileTest::loadDuringSaveReadsOldOrNew() {
    QFETCH(bool, inPlace);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/shared";
    const std::array<Tickets, 2> lists{ManyTickets(30'000), ManyTickets(30'001)};
    AddTickets(lists[0]);
    QCOMPARE(Save(path), QByteArray());
    if (inPlace)
        QVERIFY(MakeLink(path, folder + "/other"));
    const std::array<QByteArray, 2> contents{BytesOf(lists[0]), BytesOf(lists[1])};
    std::mt19937 random(22);
    for (int round = 0; round < 30; ++round) {
        const Tickets& saved = lists[(round + 1) % 2];
        int started[2];
        QVERIFY(::pipe(started) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            TTicket::Clear();
            AddTickets(saved);
            const bool told = ::write(started[1], "s", 1) == 1;
            ::_exit(told && Save(path).isEmpty() ? 0 : 1);
        }
        ::close(started[1]);
        char byte = 0;
        QVERIFY(::read(started[0], &byte, 1) == 1);
        ::close(started[0]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 20'000)(random));
        TTicket::Clear();
        const QByteArray failure = Load(path);
        const QByteArray read = BytesOf(ListValues());
        int status = 0;
        QVERIFY(::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0);
        QVERIFY2(failure.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(failure)));
        QVERIFY2(read == contents[0] || read == contents[1],
                 qPrintable(QString("round %1: %2 bytes").arg(round).arg(read.size())));
    }
}

void TicketFileTest::lockOfAnotherProgram_data() {
    QTest::addColumn<bool>("saving");        // else loading
    QTest::addColumn<int>("held");           // LOCK_EX or LOCK_SH
    QTest::addColumn<int>("heldMs");         // how long the other program keeps it; -1: for ever
    QTest::addColumn<bool>("cancelled");     // the installed wait says stop at once
    QTest::addColumn<QByteArray>("failure"); // empty: the operation succeeds
    const QByteArray busy = "32 Файл занят другой программой";
    QTest::newRow("load waits for a save, gives up") << false << LOCK_EX << -1 << false << busy;
    QTest::newRow("load waits for a save, cancelled") << false << LOCK_EX << -1 << true << busy;
    QTest::newRow("load after the save ends") << false << LOCK_EX << 50 << false << QByteArray();
    QTest::newRow("loads side by side") << false << LOCK_SH << -1 << true << QByteArray();
    QTest::newRow("save waits for a load, gives up") << true << LOCK_SH << -1 << false << busy;
    QTest::newRow("save waits for a save, cancelled") << true << LOCK_EX << -1 << true << busy;
    QTest::newRow("save after the load ends") << true << LOCK_SH << 50 << false << QByteArray();
}

// A file that another program keeps locked: the installed wait decides between the tries, is
// told once that the wait is over, and a wait that ends unlocked is the busy file failure, with
// the file as it was.
void TicketFileTest::lockOfAnotherProgram() {
    QFETCH(bool, saving);
    QFETCH(int, held);
    QFETCH(int, heldMs);
    QFETCH(bool, cancelled);
    QFETCH(QByteArray, failure);
    const QString folder = OwnFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = folder + "/locked";
    QVERIFY(WriteBytes(path, ExampleRecord));
    int asked = 0;
    int ended = 0;
    const LockWait bounded = BoundedLockWait(std::chrono::milliseconds(300));
    const InstalledLockWait wait({[&](std::chrono::milliseconds waited) {
                                      ++asked;
                                      return !cancelled && bounded.KeepWaiting(waited);
                                  },
                                  [&] { ++ended; }});
    const LockHolder other(path, held, heldMs);
    QVERIFY(other.Held());
    if (saving)
        AddTickets({T(7, 1.5, "a", "b", 1, 1)});
    const QByteArray result = saving ? Save(path) : Load(path);
    QCOMPARE(result, failure);
    QCOMPARE(ended, asked > 0 ? 1 : 0);
    if (!failure.isEmpty()) {
        QVERIFY(asked > 0);
        QCOMPARE(ReadBytes(path), ExampleRecord);
    }
}

// The main function made here needs no display. The moc file is included below because the test
// class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TicketFileTest)
#include "ticket_file_test.moc"
