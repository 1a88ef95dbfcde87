/*
 * Implements the dialog provider with Qt's file dialogs and message boxes, each run modally
 * through exec. For a name to save, the suffix is added and an overwrite is confirmed here. A loop
 * reopens the file dialog until the user accepts a new name, cancels, or agrees to replace the
 * file. Messages and confirmations take the application name as their title and the detail as
 * informative text.
 */
#include "ui/Dialogs.h"

#include "ui/PackPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace trackmint {

namespace {

QString RunFileDialog(QFileDialog& dialog)
{
    // A cancel, or an accept with no file, both give an empty name, which SaveFileName takes as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& text,
                 const QString& detail)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

} // namespace

// Unlike SaveFileName, this gives every selected file, in the dialog's order; a cancel gives an
// empty list.
QStringList QtDialogs::OpenFileNames(QWidget* parent, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtDialogs::FolderName(QWidget* parent, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, QString(), folder);
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                const QString& suffix)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The question is asked below, about the name that will be written:
    // "pack" writes pack.lvk, and "pack.txt" writes pack.txt.lvk.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Example: choosing "pack" with suffix ".lvk" checks pack.lvk. If that file exists and the
    // user answers No, the dialog opens again.
    for (;;) {
        const QString chosen = RunFileDialog(dialog);
        if (chosen.isEmpty())
            return {};
        const QString target =
            chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
        if (!QFileInfo::exists(target))
            return target;
        const QString question =
            QCoreApplication::translate("Dialogs", "%1 already exists.\nDo you want to replace it?")
                .arg(QDir::toNativeSeparators(target));
        if (QMessageBox::question(parent, dialog.windowTitle(), question) == QMessageBox::Yes)
            return target;
        // Selects the name the user chose, not the one with the suffix added, so accepting it
        // again leads to the same target.
        dialog.selectFile(chosen);
    }
}

void QtDialogs::ShowError(QWidget* parent, const QString& text, const QString& detail)
{
    ShowMessage(QMessageBox::Critical, parent, text, detail);
}

void QtDialogs::ShowNotice(QWidget* parent, const QString& text, const QString& detail)
{
    ShowMessage(QMessageBox::Information, parent, text, detail);
}

bool QtDialogs::Confirm(QWidget* parent, const QString& text, const QString& detail,
                        const QString& action)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                    QMessageBox::NoButton, parent);
    box.setInformativeText(detail);
    QPushButton* go = box.addButton(action, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(go);
    box.exec();
    // True only when the button clicked is the action's own; Cancel gives false.
    return box.clickedButton() == go;
}

} // namespace trackmint
