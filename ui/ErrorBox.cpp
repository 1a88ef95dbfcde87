/*
 * Turns run-time errors into error boxes through the dialog provider. An IoError shows its
 * translated text, with its path as the detail; any other exception shows only its what() text.
 */
#include "ui/ErrorBox.h"

#include "runtime/IoError.h"
#include "ui/PackPaths.h"
#include "ui/ViewTexts.h"
#include "view/Texts.h"

namespace trackmint {

QString IoErrorText(const IoError& error)
{
    return QString::fromStdString(IoErrorText(QtTexts(), error));
}

void ShowIoError(DialogProvider& dialogs, QWidget* parent, const IoError& error)
{
    dialogs.ShowError(parent, IoErrorText(error), PathText(error.Path()));
}

void ShowOtherError(DialogProvider& dialogs, QWidget* parent, const std::exception& error)
{
    dialogs.ShowError(parent, QString::fromLocal8Bit(error.what()), QString());
}

} // namespace trackmint
