// Windows' own open and save dialog (the Common Item Dialog), shown through its COM interface.

#include "platform/NativeFileDialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <string>

#include <windows.h>

#include <shobjidl.h>

namespace {

// An interface pointer of the system's, released with its holder.
template <typename Interface> class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (pointer)
            pointer->Release();
    }

    Interface* operator->() const { return pointer; }
    Interface* Get() const { return pointer; }
    Interface** Out() { return &pointer; }
    void** OutAny() { return reinterpret_cast<void**>(&pointer); }

private:
    Interface* pointer = nullptr;
};

// The toolkit's Windows platform has made the thread an apartment of its own already; joining it
// again only counts once more, and is undone again.
class ComApartment {
public:
    ComApartment()
        : joined(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (joined)
            ::CoUninitialize();
    }

private:
    bool joined;
};

// The system's dialog disables only the window it is shown over; the toolkit's windows are kept
// from input meanwhile as for any modal dialog of the program: an application-modal window that is
// never drawn stands for it.
class ProgramWindowsBlocked {
public:
    ProgramWindowsBlocked() {
        stand.setAttribute(Qt::WA_DontShowOnScreen);
        stand.setWindowModality(Qt::ApplicationModal);
        stand.show();
    }
    ProgramWindowsBlocked(const ProgramWindowsBlocked&) = delete;
    ProgramWindowsBlocked& operator=(const ProgramWindowsBlocked&) = delete;
    ~ProgramWindowsBlocked() { stand.hide(); }

private:
    QWidget stand;
};

// Only a window of the Windows platform is a system window to show the dialog over (the tests'
// offscreen platform has none).
bool OnWindowsPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"windows" || platform == u"direct2d";
}

// A window's id on Windows is its handle, given as a number.
HWND OwnerWindow(QWidget* owner) {
    if (!owner)
        return nullptr;
    const WId id = owner->window()->winId();
    return reinterpret_cast<HWND>(id); // NOLINT(performance-no-int-to-ptr)
}

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

// No filter and no default extension, no question before an existing file is replaced, and the
// open dialog takes a name that does not exist (reading it reports the failure); nothing is added
// to the system's list of recent files.
void SetUp(IFileDialog& dialog, const NativeFileDialogRequest& request) {
    FILEOPENDIALOGOPTIONS options =
        FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR | FOS_DONTADDTORECENT;
    if (request.Save)
        options |= FOS_NOREADONLYRETURN;
    dialog.SetOptions(options);
    dialog.SetTitle(Wide(request.Title).c_str());
    Com<IShellItem> folder;
    if (!request.Folder.isEmpty() && SUCCEEDED(::SHCreateItemFromParsingName(
                                         Wide(QDir::toNativeSeparators(request.Folder)).c_str(),
                                         nullptr, IID_IShellItem, folder.OutAny())))
        dialog.SetFolder(folder.Get());
    if (!request.FileName.isEmpty())
        dialog.SetFileName(Wide(request.FileName).c_str());
}

// The file system path of the item chosen; empty when there is none.
QString ChosenPath(IFileDialog& dialog) {
    Com<IShellItem> item;
    PWSTR path = nullptr;
    if (FAILED(dialog.GetResult(item.Out())) ||
        FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    QString chosen = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return chosen;
}

} // namespace

NativeFileDialogAnswer ShowNativeFileDialog(const NativeFileDialogRequest& request,
                                            QWidget* owner) {
    if (!OnWindowsPlatform())
        return {};
    const ComApartment apartment;
    Com<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(request.Save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog,
                                  nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.OutAny())))
        return {};
    SetUp(*dialog.Get(), request);
    HRESULT shown = E_FAIL;
    {
        const ProgramWindowsBlocked blocked;
        shown = dialog->Show(OwnerWindow(owner));
    }
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return {NativeFileDialogAnswer::Cancelled, {}};
    if (FAILED(shown))
        return {};
    const QString path = ChosenPath(*dialog.Get());
    if (path.isEmpty())
        return {NativeFileDialogAnswer::Cancelled, {}};
    return {NativeFileDialogAnswer::Chosen, path};
}
