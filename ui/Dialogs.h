#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace trackmint {

// The modal dialogs the windows open. The program uses QtDialogs; tests
// answer them from a script instead.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;

    // The chosen files in the order the dialog gives them; none when the user
    // cancels.
    virtual QStringList OpenFileNames(QWidget* parent, const QString& folder,
                                      const QString& filter) = 0;
    // The name of the file to write, which may be new, with suffix (".lvk",
    // ".lvkjob") added unless it ends in it, in any case; an existing file
    // only once the user has agreed to replace it.
    virtual QString SaveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                 const QString& suffix) = 0;
    // The folder chosen, which may be new; empty when the user cancels.
    virtual QString FolderName(QWidget* parent, const QString& folder) = 0;
    virtual void ShowError(QWidget* parent, const QString& text, const QString& detail) = 0;
    // Tells the user something that is not an error, such as what a drop
    // left out.
    virtual void ShowNotice(QWidget* parent, const QString& text, const QString& detail) = 0;
    // Asks whether to go on as action says ("Leave them out") or to cancel;
    // true for the action.
    virtual bool Confirm(QWidget* parent, const QString& text, const QString& detail,
                         const QString& action) = 0;
};

class QtDialogs : public DialogProvider
{
public:
    QStringList OpenFileNames(QWidget* parent, const QString& folder,
                              const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& folder, const QString& filter,
                         const QString& suffix) override;
    QString FolderName(QWidget* parent, const QString& folder) override;
    void ShowError(QWidget* parent, const QString& text, const QString& detail) override;
    void ShowNotice(QWidget* parent, const QString& text, const QString& detail) override;
    bool Confirm(QWidget* parent, const QString& text, const QString& detail,
                 const QString& action) override;
};

} // namespace trackmint
