#pragma once

#include "format/PackCheck.h"
#include "format/TrackLevel.h"
#include "runtime/IoError.h"
#include "runtime/TreeFolder.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// One text the windows show: its name (as win32/Texts.list has it), the
// translation context and English source (as the Qt translation has them),
// the translator's comment where the English alone is ambiguous, and whether
// it takes plural forms of a count written %n.
struct Text
{
    const char* Name;
    const char* Context;
    const char* English;
    const char* Comment = nullptr;
    bool Plural = false;
};

// Puts the texts into the user's language. Each window implements it with its
// toolkit's translation (Qt: QCoreApplication::translate with the same context
// and source; Win32: its string tables by name). The defaults give the
// English source unchanged, %n replaced by the count.
class Translator
{
public:
    virtual ~Translator() = default;
    // The text in the user's language, as UTF-8.
    virtual std::string Translate(const Text& text) const;
    // The plural form for count, with %n replaced by count (all its digits,
    // whatever its size).
    virtual std::string Plural(const Text& text, int64_t count) const;
};

// A translator that keeps every text in English.
const Translator& EnglishTexts();

// Replaces %1, %2, ... %9 of text with args in order, each in one pass, so
// that an argument holding "%2" is never replaced again.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args);

// The number a translation picks its plural form by: count itself when an
// int holds it, otherwise a number with the same last six digits, which is
// all that any language's plural rules look at.
int PluralChooser(int64_t count);

// The catalogue of the texts the view composes.
namespace Texts {
// The main window's list and totals.
inline constexpr Text LeftOut{"LeftOut", "trackmint::TForm1", "(%n left out)", nullptr, true};
inline constexpr Text OneOfOther{"OneOfOther", "trackmint::TForm1", "%1 of %2"};
inline constexpr Text DamagedLine{"DamagedLine", "trackmint::TForm1", "Damaged: %1"};
inline constexpr Text OnlyPacks{"OnlyPacks", "trackmint::TForm1",
                                "Only packs (*.lvk) and folders that hold them can be added."};
inline constexpr Text NotAdded{"NotAdded", "trackmint::TForm1", "Not added:\n"};
inline constexpr Text PacksNotAdded{"PacksNotAdded", "trackmint::TForm1",
                                    "%n packs could not be added.", nullptr, true};
inline constexpr Text PackChanged{"PackChanged", "trackmint::TForm1",
                                  "The pack has changed since its tracks were chosen. Choose them "
                                  "again before saving."};
inline constexpr Text PacksChanged{"PacksChanged", "trackmint::TForm1",
                                   "%n packs have changed on disk since they were listed. Their "
                                   "tracks and the totals are read again.",
                                   nullptr, true};
inline constexpr Text ChangedLine{"ChangedLine", "trackmint::TForm1", "Changed on disk"};
inline constexpr Text ReadingPacks{"ReadingPacks", "trackmint::TForm1", "Reading packs..."};
inline constexpr Text KeptDamaged{"KeptDamaged", "trackmint::TForm1",
                                  "%n damaged tracks are kept and cannot be merged.", nullptr,
                                  true};
inline constexpr Text DamagedTrackLine{"DamagedTrackLine", "trackmint::TForm1", "%1: %2"};
inline constexpr Text LeaveThemOutButton{"LeaveThemOutButton", "trackmint::TForm1",
                                         "Leave them out"};
// Jobs: the list saved and opened again, and as a command line.
inline constexpr Text SaveList{"SaveList", "trackmint::TForm1", "Save list..."};
inline constexpr Text OpenList{"OpenList", "trackmint::TForm1", "Open list..."};
inline constexpr Text ShowCommandLine{"ShowCommandLine", "trackmint::TForm1",
                                      "Show command line..."};
inline constexpr Text JobFilter{"JobFilter", "trackmint::TForm1", "Trackmint jobs (*.lvkjob)"};
inline constexpr Text CommandLineTitle{"CommandLineTitle", "trackmint::TForm1", "Command line"};
inline constexpr Text CopyButton{"CopyButton", "trackmint::TForm1", "Copy"};
inline constexpr Text CloseButton{"CloseButton", "trackmint::TForm1", "Close"};
inline constexpr Text JobNotOpened{"JobNotOpened", "trackmint::TForm1",
                                   "The list could not be opened."};
inline constexpr Text JobPacksMissing{"JobPacksMissing", "trackmint::TForm1",
                                      "%n packs of the list could not be read and are not listed.",
                                      nullptr, true};
inline constexpr Text OutputPlaceholder{
    "OutputPlaceholder", "trackmint::TForm1",
    "No pack has been saved from this list yet: put the name of the pack to write in place of "
    "OUTPUT."};
inline constexpr Text OutputLastSaved{"OutputLastSaved", "trackmint::TForm1",
                                      "The pack is written to %1, where Browse last saved it."};
// An entry of a folder that adding the folder leaves out, and why.
inline constexpr Text SkippedLine{"SkippedLine", "trackmint::TForm1", "%1 (%2)"};
inline constexpr Text NotAFile{"NotAFile", "PackFolder", "not a regular file"};
inline constexpr Text LinkOutside{"LinkOutside", "PackFolder",
                                  "a link that leads out of the folder"};
inline constexpr Text LinkNowhere{"LinkNowhere", "PackFolder", "a link to nothing"};
inline constexpr Text LinkLoop{"LinkLoop", "PackFolder", "a link that leads back to itself"};
// Levels, sizes and problems.
inline constexpr Text Easy{"Easy", "PackInfo", "Easy: "};
inline constexpr Text Medium{"Medium", "PackInfo", "Medium: "};
inline constexpr Text Hard{"Hard", "PackInfo", "Hard: "};
inline constexpr Text GroupSeparator{"GroupSeparator", "PackInfo", ",",
                                     "separator between groups of digits"};
inline constexpr Text DecimalPoint{"DecimalPoint", "PackInfo", ".", "decimal point"};
inline constexpr Text OneByte{"OneByte", "PackInfo", "1 byte"};
inline constexpr Text Bytes{"Bytes", "PackInfo", "%1 bytes", nullptr, true};
inline constexpr Text Size{"Size", "PackInfo", "Size: "};
inline constexpr Text EasyWord{"EasyWord", "PackInfo", "easy"};
inline constexpr Text MediumWord{"MediumWord", "PackInfo", "medium"};
inline constexpr Text HardWord{"HardWord", "PackInfo", "hard"};
inline constexpr Text MiB{"MiB", "PackInfo", "MiB"};
inline constexpr Text GiB{"GiB", "PackInfo", "GiB"};
inline constexpr Text TiB{"TiB", "PackInfo", "TiB"};
inline constexpr Text PiB{"PiB", "PackInfo", "PiB"};
inline constexpr Text HeaderCut{"HeaderCut", "PackCheck", CheckText::HeaderCut.data()};
inline constexpr Text StartsBeforeFile{"StartsBeforeFile", "PackCheck",
                                       CheckText::StartsBeforeFile.data()};
inline constexpr Text StartsInHeader{"StartsInHeader", "PackCheck",
                                     CheckText::StartsInHeader.data()};
inline constexpr Text StartsPastEnd{"StartsPastEnd", "PackCheck", CheckText::StartsPastEnd.data()};
inline constexpr Text EndsBeforeStart{"EndsBeforeStart", "PackCheck",
                                      CheckText::EndsBeforeStart.data()};
inline constexpr Text EndsPastEnd{"EndsPastEnd", "PackCheck", CheckText::EndsPastEnd.data()};
inline constexpr Text OutOfOrder{"OutOfOrder", "PackCheck", CheckText::OutOfOrder.data()};
inline constexpr Text PastLargestPack{"PastLargestPack", "PackCheck",
                                      CheckText::PastLargestPack.data()};
// The Saving window.
inline constexpr Text TracksDone{"TracksDone", "trackmint::TForm3", "%1 of %n tracks", nullptr,
                                 true};
inline constexpr Text Cancelling{"Cancelling", "trackmint::TForm3", "Cancelling..."};
// The Tracks window.
inline constexpr Text TracksOf{"TracksOf", "trackmint::TracksWindow", "Tracks of %1"};
inline constexpr Text ReadingTracks{"ReadingTracks", "trackmint::TracksWindow",
                                    "Reading tracks..."};
inline constexpr Text Exporting{"Exporting", "trackmint::TracksWindow", "Exporting..."};
inline constexpr Text Keeping{"Keeping", "trackmint::TracksWindow", "Keeping %1 of %n tracks",
                              nullptr, true};
inline constexpr Text DamagedTracks{"DamagedTracks", "trackmint::TracksWindow",
                                    "%n damaged tracks cannot be merged.", nullptr, true};
inline constexpr Text ExportTracks{"ExportTracks", "trackmint::TracksWindow", "Export..."};
inline constexpr Text EasyLevel{"EasyLevel", "trackmint::TrackTable", "Easy"};
inline constexpr Text MediumLevel{"MediumLevel", "trackmint::TrackTable", "Medium"};
inline constexpr Text HardLevel{"HardLevel", "trackmint::TrackTable", "Hard"};
inline constexpr Text InvalidSize{"InvalidSize", "trackmint::TrackTable", "invalid"};
inline constexpr Text RepeatsTrack{"RepeatsTrack", "trackmint::TrackTable",
                                   "Repeats track %1 of this level: same name and data"};
inline constexpr Text RepeatsTrackIn{"RepeatsTrackIn", "trackmint::TrackTable",
                                     "Repeats track %1 of this level in %2: same name and data"};
// Errors of the run time.
inline constexpr Text FileNotFound{"FileNotFound", "IoError", IoText::FileNotFound.data()};
inline constexpr Text PathNotFound{"PathNotFound", "IoError", IoText::PathNotFound.data()};
inline constexpr Text InvalidFilename{"InvalidFilename", "IoError", IoText::InvalidFilename.data()};
inline constexpr Text AccessDenied{"AccessDenied", "IoError", IoText::AccessDenied.data()};
inline constexpr Text ReadBeyondEnd{"ReadBeyondEnd", "IoError", IoText::ReadBeyondEnd.data()};
inline constexpr Text DiskFull{"DiskFull", "IoError", IoText::DiskFull.data()};
inline constexpr Text FileTooLarge{"FileTooLarge", "IoError", IoText::FileTooLarge.data()};
inline constexpr Text OutOfMemory{"OutOfMemory", "IoError", IoText::OutOfMemory.data()};
inline constexpr Text MergeBusy{"MergeBusy", "IoError", IoText::MergeBusy.data()};
inline constexpr Text PackTooLarge{"PackTooLarge", "IoError", IoText::PackTooLarge.data()};
inline constexpr Text WorkFolderSymbolicLink{"WorkFolderSymbolicLink", "IoError",
                                             IoText::WorkFolderSymbolicLink.data()};
inline constexpr Text WorkFolderNotOwned{"WorkFolderNotOwned", "IoError",
                                         IoText::WorkFolderNotOwned.data()};
inline constexpr Text WorkFolderUnsafe{"WorkFolderUnsafe", "IoError",
                                       IoText::WorkFolderUnsafe.data()};
inline constexpr Text WorkFolderNotAFolder{"WorkFolderNotAFolder", "IoError",
                                           IoText::WorkFolderNotAFolder.data()};
inline constexpr Text OutputNotAFile{"OutputNotAFile", "IoError", IoText::OutputNotAFile.data()};
inline constexpr Text PackChangedMerging{"PackChangedMerging", "IoError",
                                         IoText::PackChanged.data()};
inline constexpr Text BlockInHeader{"BlockInHeader", "IoError", IoText::BlockInHeader.data()};
// Texts of the run time's own that come with IoCode::System, known by their
// English.
inline constexpr Text WorkFolderNotEntered{"WorkFolderNotEntered", "IoError",
                                           IoText::WorkFolderNotEntered.data()};
inline constexpr Text OutputInSystemFolder{"OutputInSystemFolder", "IoError",
                                           IoText::OutputInSystemFolder.data()};
inline constexpr Text TreeLink{"TreeLink", "IoError", TreeText::Link.data()};
inline constexpr Text TreeNotAFolder{"TreeNotAFolder", "IoError", TreeText::NotAFolder.data()};
inline constexpr Text FolderNotEmpty{"FolderNotEmpty", "IoError", TreeText::NotEmpty.data()};
// Every text above, in order.
inline constexpr std::array Catalogue = {
    &LeftOut,
    &OneOfOther,
    &DamagedLine,
    &OnlyPacks,
    &NotAdded,
    &PacksNotAdded,
    &PackChanged,
    &PacksChanged,
    &ChangedLine,
    &ReadingPacks,
    &KeptDamaged,
    &DamagedTrackLine,
    &LeaveThemOutButton,
    &SkippedLine,
    &SaveList,
    &OpenList,
    &ShowCommandLine,
    &JobFilter,
    &CommandLineTitle,
    &CopyButton,
    &CloseButton,
    &JobNotOpened,
    &JobPacksMissing,
    &OutputPlaceholder,
    &OutputLastSaved,
    &NotAFile,
    &LinkOutside,
    &LinkNowhere,
    &LinkLoop,
    &Easy,
    &Medium,
    &Hard,
    &GroupSeparator,
    &DecimalPoint,
    &OneByte,
    &Bytes,
    &Size,
    &EasyWord,
    &MediumWord,
    &HardWord,
    &MiB,
    &GiB,
    &TiB,
    &PiB,
    &HeaderCut,
    &StartsBeforeFile,
    &StartsInHeader,
    &StartsPastEnd,
    &EndsBeforeStart,
    &EndsPastEnd,
    &OutOfOrder,
    &PastLargestPack,
    &TracksDone,
    &Cancelling,
    &TracksOf,
    &ReadingTracks,
    &Exporting,
    &Keeping,
    &DamagedTracks,
    &ExportTracks,
    &EasyLevel,
    &MediumLevel,
    &HardLevel,
    &InvalidSize,
    &RepeatsTrack,
    &RepeatsTrackIn,
    &FileNotFound,
    &PathNotFound,
    &InvalidFilename,
    &AccessDenied,
    &ReadBeyondEnd,
    &DiskFull,
    &FileTooLarge,
    &OutOfMemory,
    &MergeBusy,
    &PackTooLarge,
    &WorkFolderSymbolicLink,
    &WorkFolderNotOwned,
    &WorkFolderUnsafe,
    &WorkFolderNotAFolder,
    &OutputNotAFile,
    &PackChangedMerging,
    &BlockInHeader,
    &WorkFolderNotEntered,
    &OutputInSystemFolder,
    &TreeLink,
    &TreeNotAFolder,
    &FolderNotEmpty,
};
} // namespace Texts

// Every text of the catalogue, for checks that each one has its translation.
std::span<const Text* const> AllTexts();

// "Easy: ", "Medium: ", "Hard: ".
std::string LevelCaptionText(const Translator& tr, TrackLevel level);
// "easy", "medium", "hard", as a track is named in a sentence.
std::string LevelWordText(const Translator& tr, TrackLevel level);
// "Easy", "Medium", "Hard", as the Tracks window's Level column has them.
std::string LevelColumnText(const Translator& tr, TrackLevel level);
// A whole number with the translation's separator between groups of three
// digits: "1,234,567".
std::string GroupedNumber(const Translator& tr, int64_t value);
// A file size as people read it: "12,345 bytes" below a mebibyte, then
// "1.2 MiB (1,234,567 bytes)" and the like.
std::string SizeText(const Translator& tr, int64_t bytes);
// One problem of the check, as "hard 2: The track's data start past the end
// of the file.".
std::string ProblemText(const Translator& tr, const PackProblem& problem);
// The lines one below the other, as a box's detail lists them.
std::string JoinLines(const std::vector<std::string>& lines);
// The run time's text of the error, translated where it is one of its own
// (by its code, or for IoCode::System by its English); the system's text as
// it stands. Without the path.
std::string IoErrorText(const Translator& tr, const IoError& error);

} // namespace trackmint
