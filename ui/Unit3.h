#pragma once

#include "merge/WorkFolder.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm3;
}

namespace trackmint {

class CollectionState;
class DialogProvider;

// The Saving window. Each showing starts from "Please wait...", runs the
// merge once that text is on screen, and then says how it ended.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    TForm3(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
           QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the window modally and merges packs, in this order, into the
    // state's output path. Returns when the window is closed.
    void SavePacks(std::vector<std::string> packs);

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void KeepTextsClearOfTheEdge();
    void RunMerge();

    std::unique_ptr<Ui::TForm3> m_ui;
    CollectionState& m_state;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    std::vector<std::string> m_packs;
    bool m_mergePending = false;
};

} // namespace trackmint
