#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace trackmint {

namespace {

QString RunFileDialog(QWidget* parent, const QString& folder, const QString& filter,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // Typing "pack" names pack.lvk, so the overwrite question is asked
        // about the file that will be written.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("lvk"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::OpenFileName(QWidget* parent, const QString& folder, const QString& filter)
{
    return RunFileDialog(parent, folder, filter, QFileDialog::AcceptOpen);
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& folder, const QString& filter)
{
    return RunFileDialog(parent, folder, filter, QFileDialog::AcceptSave);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text, const QString& detail)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.setInformativeText(detail);
    box.exec();
}

} // namespace trackmint
