/*
 * The Saving window runs one merge. SavePacks keeps the request and shows the dialog modally, and
 * FormShow sets up the texts, font, layout and bar before it starts the job. The job reports on
 * its own thread: progress arrives as posted messages, and the final outcome is handed over
 * through m_finished under m_mutex before FinishedMessage is posted. MergeFinished waits for the
 * job, shows any error box, and leaves only "Ok" enabled. m_running decides whether Cancel and
 * Escape stop the merge or close the window.
 */
#include "win32/Unit3.h"

#include "view/PacksView.h"
#include "view/Texts.h"
#include "win32/Dialogs.h"
#include "win32/ErrorBox.h"
#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <commctrl.h>
#include <limits>
#include <utility>

namespace trackmint {

namespace {

constexpr UINT ProgressMessage = WM_APP + 1; // wParam done, lParam total
constexpr UINT FinishedMessage = WM_APP + 2;
constexpr UINT ShownMessage = WM_APP + 3;

} // namespace

TForm3::TForm3(MergeJob& job, DialogProvider& dialogs, const TextTable& texts)
    : m_job(job), m_dialogs(dialogs), m_texts(texts)
{
}

// The Finished event captures this and writes m_finished under m_mutex, so the job must be
// finished before those members are destroyed.
TForm3::~TForm3()
{
    // The job reports to this window.
    m_job.StopAndWait();
}

void TForm3::SavePacks(HWND owner, MergeRequest request)
{
    // The request is kept as a member, because StartMerge passes it to the job and ShowMergeError
    // looks up packs in it by index.
    m_request = std::move(request);
    RunModal(owner, IDD_FORM3);
}

void TForm3::FormShow()
{
    SetWindowTextW(m_window, m_texts.Get(TextId::Saving).c_str());
    SetControlText(m_window, IDC_LABEL(2), m_texts.Get(TextId::PleaseWait));
    SetControlText(m_window, IDOK, m_texts.Get(TextId::SavingOk));
    SetControlText(m_window, IDCANCEL, m_texts.Get(TextId::SavingCancel));
    // The bold font must exist before KeepTextsClearOfTheEdge, which measures every label text in
    // it.
    m_bold = BoldFontOf(m_window);
    SendMessageW(Control(IDC_LABEL(2)), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.get()), FALSE);
    SetWindowPos(m_window, nullptr, 508, 414, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    KeepTextsClearOfTheEdge();
    // "Ok" stays disabled until MergeFinished enables it, so the window cannot be closed with "Ok"
    // while the job runs.
    EnableWindow(Control(IDOK), FALSE);
    EnableWindow(Control(IDCANCEL), TRUE);
    SendMessageW(Control(IDC_PROGRESSBAR1), PBM_SETPOS, 0, 0);
    // With empty window text, BarProcedure draws nothing over the bar until the first progress
    // report arrives.
    SetWindowTextW(Control(IDC_PROGRESSBAR1), L"");
    // The subclass id 1 must match the one BarProcedure passes to RemoveWindowSubclass.
    SetWindowSubclass(Control(IDC_PROGRESSBAR1), &TForm3::BarProcedure, 1, 0);
    StartMerge();
}

void TForm3::KeepTextsClearOfTheEdge()
{
    // Texts longer than the English, which would run up to the window's
    // right edge, are centred instead; the label is as wide as the widest,
    // and the window grows where it is narrower.
    const HWND label = Control(IDC_LABEL(2));
    const HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, m_bold.get());
    LONG widest = 0;
    for (unsigned id : {TextId::PleaseWait, TextId::SaveOk, TextId::SaveFailed,
                        TextId::SaveCancelled, TextId::Cancelling}) {
        const std::wstring text = m_texts.Get(id);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const LONG margin = Scaled(m_window, 16);
    WidenTo(m_window, widest + 2 * margin, true);
    RECT client{};
    GetClientRect(m_window, &client);
    RECT at{};
    GetWindowRect(label, &at);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&at), 2);
    // For example, with a client 300 wide, a label starting at 40, a widest text of 250 and a
    // margin of 16, 306 exceeds 300, so the label moves to (300 - 250) / 2 = 25.
    const LONG left =
        at.left + widest + margin > client.right ? (client.right - widest) / 2 : at.left;
    SetWindowPos(label, nullptr, std::max<LONG>(left, 0), at.top, widest, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bar draws no text of its own: its window text goes over it.
LRESULT CALLBACK TForm3::BarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR)
{
    // The subclass is removed at the last message but still passes it on to the default handling.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(bar, &TForm3::BarProcedure, 1);
    if (message != WM_PAINT)
        return DefSubclassProc(bar, message, wParam, lParam);
    // The bar paints itself first, which validates it. The text is then drawn over it through
    // GetDC, in the dialog's own font rather than the bold one.
    const LRESULT result = DefSubclassProc(bar, message, wParam, lParam);
    const std::wstring text = WindowText(bar);
    if (!text.empty()) {
        const HDC dc = GetDC(bar);
        const HGDIOBJ old = SelectObject(
            dc, reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(bar), WM_GETFONT, 0, 0)));
        RECT client{};
        GetClientRect(bar, &client);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
    }
    return result;
}

void TForm3::Button1Click()
{
    EndDialog(m_window, IDOK);
}

void TForm3::Button2Click()
{
    // Stop only asks the job to end and does not wait. The end still arrives as FinishedMessage.
    m_job.Stop();
    EnableWindow(Control(IDCANCEL), FALSE);
    // The label changes once, and only while a merge runs. A second Cancel from Escape leaves it
    // alone.
    if (m_running && !m_cancelling) {
        m_cancelling = true;
        SetControlText(m_window, IDC_LABEL(2), m_texts.Get(TextId::Cancelling));
    }
}

INT_PTR TForm3::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Once the modal loop runs, and before the merge can report its end.
        PostMessageW(m_window, ShownMessage, 0, 0);
        FormShow();
        return TRUE;
    case ShownMessage:
        if (Shown)
            Shown(m_window);
        return TRUE;
    case ProgressMessage:
        ShowProgress(static_cast<int64_t>(wParam), static_cast<int64_t>(lParam), false);
        return TRUE;
    case FinishedMessage:
        MergeFinished();
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter can send IDOK while the button is disabled; during a merge it is taken and
            // ignored.
            if (!m_running)
                Button1Click();
            return TRUE;
        case IDCANCEL:
            // Escape and the close button are one more Cancel while the merge
            // runs, and the window stays to say how it ended; afterwards
            // they close it.
            if (m_running)
                Button2Click();
            else
                EndDialog(m_window, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void TForm3::StartMerge()
{
    m_running = true;
    m_cancelling = false;
    // Progress copies only the handle, so it never touches the object from the job's thread.
    const HWND window = m_window;
    // The job reports on its own thread; the window shows it on its own.
    MergeEvents events;
    events.Progress = [window](int64_t done, int64_t total) {
        PostMessageW(window, ProgressMessage, static_cast<WPARAM>(done),
                     static_cast<LPARAM>(total));
    };
    events.Finished = [this, window](const MergeOutcome& outcome) {
        {
            // The outcome is stored before the post, so the window thread finds it when it handles
            // FinishedMessage.
            const std::lock_guard lock(m_mutex);
            m_finished = outcome;
        }
        PostMessageW(window, FinishedMessage, 0, 0);
    };
    m_job.Start(m_request, std::move(events));
}

void TForm3::ShowProgress(int64_t done, int64_t total, bool ended)
{
    // Progress messages still queued after the merge ended are dropped, so they cannot overwrite
    // the final state.
    if (!m_running && !ended)
        return;
    // The bar counts in int.
    int shift = 0;
    // The total is halved until it fits: 5,000,000,000 needs a shift of 2, giving a range of
    // 1,250,000,000, and done is shifted alike.
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    const HWND bar = Control(IDC_PROGRESSBAR1);
    // The range is at least 1, so a total of 0 still gives the bar a valid range.
    SendMessageW(bar, PBM_SETRANGE32, 0, std::max(static_cast<int>(total >> shift), 1));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(done >> shift), 0);
    SetWindowTextW(
        bar, WideText(FormatText(m_texts.Plural(Texts::TracksDone, total), {std::to_string(done)}))
                 .c_str());
    // The text is not part of the bar's own state, so the bar is repainted for BarProcedure to
    // draw it again.
    InvalidateRect(bar, nullptr, FALSE);
}

void TForm3::ShowMergeError(const MergeFailure& failure)
{
    const IoError error(failure.Code, failure.Text, failure.Path);
    // A kept track whose data lie outside its pack is what a merge cannot
    // read: the box says which it is, and how to save the rest.
    if (!failure.Pack || *failure.Pack >= m_request.Packs.size() || !failure.Track ||
        failure.Code != IoCode::ReadBeyondEnd) {
        ShowIoError(m_dialogs, m_texts, m_window, error);
        return;
    }
    const std::string& pack = m_request.Packs[*failure.Pack].ShownPath;
    m_dialogs.ShowError(
        m_window,
        WideText(IoErrorText(m_texts, error)) + L'\n' +
            FormatText(m_texts.Get(TextId::TrackDamaged),
                       {WideText(LevelWordText(m_texts, failure.Track->Level)),
                        std::to_wstring(failure.Track->Index + 1), WideText(FileNameOf(pack))}),
        WideText(pack));
}

void TForm3::MergeFinished()
{
    // Waiting here means the job's thread is done before the outcome is read and before "Ok" can
    // close the window.
    m_job.StopAndWait();
    m_running = false;
    m_cancelling = false;
    {
        const std::lock_guard lock(m_mutex);
        m_outcome = m_finished;
    }
    const bool stopped = m_outcome.End == MergeOutcome::Ending::Cancelled;
    const bool saved = m_outcome.End == MergeOutcome::Ending::Written;
    // The error box comes before the caption and label change, and it is modal over this window.
    if (m_outcome.End == MergeOutcome::Ending::Failed)
        ShowMergeError(m_outcome.Failure);
    // A cancelled merge keeps these defaults; the bar is left as the last report set it.
    unsigned caption = TextId::SaveCancelledCaption;
    unsigned label = TextId::SaveCancelled;
    if (!stopped) {
        // What was written, whatever the last report said.
        if (saved) {
            // Passing ended set gets past the m_running check, which is already false here.
            ShowProgress(m_outcome.Tracks, m_outcome.Tracks, true);
            const HWND bar = Control(IDC_PROGRESSBAR1);
            // PBM_GETRANGE with FALSE returns the upper limit, so the bar ends full.
            const LRESULT top = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
            SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(top), 0);
        }
        caption = saved ? TextId::SaveOkCaption : TextId::SaveFailedCaption;
        label = saved ? TextId::SaveOk : TextId::SaveFailed;
    }
    SetWindowTextW(m_window, m_texts.Get(caption).c_str());
    SetControlText(m_window, IDC_LABEL(2), m_texts.Get(label));
    EnableWindow(Control(IDCANCEL), FALSE);
    EnableWindow(Control(IDOK), TRUE);
    // With lParam TRUE, wParam is the control to focus, so focus moves to the now enabled "Ok".
    SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(IDOK)), TRUE);
    if (Ended)
        Ended(m_window);
}

} // namespace trackmint
