#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

FileDialog::FileDialog(Kind kind, QString objectName)
    : kind(kind)
    , objectName(std::move(objectName)) {}

void FileDialog::Configure(QFileDialog& dialog) const {
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
}

bool FileDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent);
    Configure(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = QFileInfo(chosen.first()).absoluteFilePath();
    return true;
}
