// The ticket file against other Windows programs: files they hold open or lock, and changes they
// write a moment after a save.

#include "TicketFileSupport.h"
#include "store/TicketUnit.h"
#include "system/WindowsApi.h"

#include <QtTest>

#include <optional>

namespace {

std::wstring Wide(const QString& path) {
    return WidePath(QDir::toNativeSeparators(path).toStdString());
}

// Another program's handle on a file, closed when it goes.
class ForeignHandle {
public:
    ForeignHandle(const QString& path, DWORD share)
        : handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ForeignHandle(const ForeignHandle&) = delete;
    ForeignHandle& operator=(const ForeignHandle&) = delete;
    ~ForeignHandle() {
        if (Valid())
            ::CloseHandle(handle);
    }
    bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};

// The file's last write, moved on by `ticks` of 100 ns.
bool MoveLastWrite(const ForeignHandle& file, std::int64_t ticks) {
    FILETIME written{};
    if (!::GetFileTime(file.Get(), nullptr, nullptr, &written))
        return false;
    ULARGE_INTEGER value{};
    value.LowPart = written.dwLowDateTime;
    value.HighPart = written.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(ticks);
    written.dwLowDateTime = value.LowPart;
    written.dwHighDateTime = value.HighPart;
    return ::SetFileTime(file.Get(), nullptr, nullptr, &written);
}

bool Overwrite(const ForeignHandle& file, const QByteArray& bytes) {
    DWORD written = 0;
    return ::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == 0 &&
           ::WriteFile(file.Get(), bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) &&
           written == static_cast<DWORD>(bytes.size());
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class WindowsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        TTicket::Clear();
        Folder.emplace();
        QVERIFY(Folder->isValid());
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", Wide(Folder->filePath("cache")).c_str());
    }
    void cleanup() { TTicket::Clear(); }

    void failureTable_data();
    void failureTable();
    void fileInUse_data();
    void fileInUse();
    void sameSizeChangeSoonAfterSaveSeen_data();
    void sameSizeChangeSoonAfterSaveSeen();

private:
    QString PathOf(const QString& name) const { return Folder->filePath(name); }
    std::optional<QTemporaryDir> Folder;
};

// Windows' codes as the ticket file's failure table words them. A lock violation (another
// program locked the bytes a read or write reaches) is not met under Wine, which does not keep
// reads and writes out of locked bytes.
void WindowsFileTest::failureTable_data() {
    QTest::addColumn<DWORD>("error");
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("access denied")
        << DWORD{ERROR_ACCESS_DENIED} << QByteArray("5 File access denied");
    QTest::newRow("write-protected disk")
        << DWORD{ERROR_WRITE_PROTECT} << QByteArray("19 I/O error 19");
    QTest::newRow("sharing violation")
        << DWORD{ERROR_SHARING_VIOLATION} << QByteArray("32 I/O error 32");
    QTest::newRow("lock violation") << DWORD{ERROR_LOCK_VIOLATION} << QByteArray("33 I/O error 33");
}

void WindowsFileTest::failureTable() {
    QFETCH(DWORD, error);
    QTEST(Failure([&] { throw WindowsError(error, "C:\\tickets.txt"); }), "failure");
}

void WindowsFileTest::fileInUse_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<DWORD>("share");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("failure");
    constexpr DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opened by a program that shares it with no one: a sharing violation.
    QTest::newRow("open with no sharing, load")
        << false << DWORD{0} << false << QByteArray("32 I/O error 32");
    QTest::newRow("open with no sharing, save")
        << true << DWORD{0} << false << QByteArray("32 I/O error 32");
    // Not the user's to write: access denied, as before.
    QTest::newRow("read-only, save") << true << all << true << QByteArray("5 File access denied");
}

void WindowsFileTest::fileInUse() {
    QFETCH(bool, save);
    QFETCH(DWORD, share);
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, failure);
    const QString path = PathOf("tickets.txt");
    QVERIFY(WriteFileBytes(path, ExampleRecord));
    if (readOnly)
        QVERIFY(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    const ForeignHandle other(path, share);
    if (!readOnly)
        QVERIFY(other.Valid());
    TTextFile file;
    file.Assign(path.toStdString());
    AddTickets({T(7, 1, "a", "b", 0, 0)});
    QCOMPARE(Failure([&] {
                 if (save)
                     TTicket::SaveToFile(file);
                 else
                     TTicket::LoadFromFile(file);
             }),
             failure);
    if (readOnly)
        ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

void WindowsFileTest::sameSizeChangeSoonAfterSaveSeen_data() {
    QTest::addColumn<bool>("newFile");
    QTest::addColumn<qint64>("ticks");
    // Written in place by another program a hundredth of a second after the save, same size.
    QTest::newRow("in place, 0.01 s later") << false << qint64{100'000};
    QTest::newRow("in place, 100 ns later") << false << qint64{1};
    // Another file of the same size and last write put in its place.
    QTest::newRow("another file, same time") << true << qint64{0};
}

void WindowsFileTest::sameSizeChangeSoonAfterSaveSeen() {
    QFETCH(bool, newFile);
    QFETCH(qint64, ticks);
    const QString path = PathOf("tickets.txt");
    AddTickets({T(123, 2, "a", "b", 0, 0)});
    TTextFile mine;
    mine.Assign(path.toStdString());
    TTicket::SaveToFile(mine);
    QVERIFY(!mine.ChangedOnDisk());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray changed = saved.readAll();
    saved.close();
    changed[0] = '9'; // ticket 923: the same size
    if (newFile) {
        const QString other = PathOf("other.txt");
        QVERIFY(WriteFileBytes(other, changed));
        FILETIME written{};
        {
            const ForeignHandle old(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
            QVERIFY(::GetFileTime(old.Get(), nullptr, nullptr, &written));
        }
        {
            const ForeignHandle fresh(other, FILE_SHARE_READ | FILE_SHARE_WRITE);
            QVERIFY(::SetFileTime(fresh.Get(), nullptr, nullptr, &written));
        }
        QVERIFY(::MoveFileExW(Wide(other).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    } else {
        const ForeignHandle other(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        QVERIFY(other.Valid());
        FILETIME before{};
        QVERIFY(::GetFileTime(other.Get(), nullptr, nullptr, &before));
        QVERIFY(Overwrite(other, changed));
        // The last write exactly `ticks` after the save's, however the clock stepped.
        QVERIFY(::SetFileTime(other.Get(), nullptr, nullptr, &before));
        QVERIFY(MoveLastWrite(other, ticks));
    }
    QVERIFY(mine.ChangedOnDisk());
    TTicket::LoadFromFile(mine);
    QVERIFY(!mine.ChangedOnDisk());
}

QTEST_GUILESS_MAIN(WindowsFileTest)
#include "windows_file_test.moc"
