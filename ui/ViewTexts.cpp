/*
 * Implements the view's Translator on top of Qt's translation, and checks while compiling that
 * Qt's extraction tools can see every text the view asks for. Each Text of Texts::Catalogue
 * carries a context, an English source and an optional comment. Translate and Plural pass those
 * three to QCoreApplication::translate and hand back UTF-8 std::strings, which Shown turns back
 * into QStrings for widgets. The Marks table repeats each catalogue text inside Qt's no-op macros,
 * and a static_assert compares the table with the catalogue entry by entry. QtTexts gives the Qt
 * windows one shared translator.
 */
#include "ui/ViewTexts.h"

#include <QCoreApplication>

#include <array>
#include <string_view>

namespace trackmint {

namespace {

// The view's texts as Qt's tools find them in this file, each the view's own.
struct Source
{
    // The English source as lupdate reads it from the macro; it must equal the catalogue's English
    // text byte for byte.
    const char* text;
    // Only QT_TRANSLATE_NOOP3 fills this, since it expands to a braced pair. Every entry marked
    // with another macro leaves it null, so the catalogue's Comment must be null for those texts
    // too.
    const char* comment = nullptr;
};

// Pairs a marked text with the context the compile-time check compares it under.
struct Marked
{
    // Written a second time beside the macro's own scope argument. The static_assert compares this
    // copy, while lupdate files the text under the macro's scope, so the two must be kept equal by
    // hand.
    const char* context;
    Source source;
};

// One entry per catalogue text, in the catalogue's order. The element type and the length are
// deduced from the initializers, so adding or removing a line changes Marks.size() and therefore
// the check below.
constexpr std::array Marks = {
    Marked{"trackmint::TForm1", {QT_TRANSLATE_N_NOOP("trackmint::TForm1", "(%n left out)")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "%1 of %2")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Damaged: %1")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1",
                              "Only packs (*.lvk) and folders that hold them can be added.")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Not added:\n")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_N_NOOP("trackmint::TForm1", "%n packs could not be added.")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1",
                              "The pack has changed since its tracks were chosen. Choose them "
                              "again before saving.")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_N_NOOP("trackmint::TForm1",
                                "%n packs have changed on disk since they were listed. Their "
                                "tracks and the totals are read again.")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Changed on disk")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Reading packs...")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_N_NOOP("trackmint::TForm1",
                                "%n damaged tracks are kept and cannot be merged.")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "%1: %2")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Leave them out")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "%1 (%2)")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Save list...")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Open list...")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Show command line...")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1", "Trackmint jobs (*.lvkjob)")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Command line")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Copy")}},
    Marked{"trackmint::TForm1", {QT_TRANSLATE_NOOP("trackmint::TForm1", "Close")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1", "The list could not be opened.")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_N_NOOP("trackmint::TForm1",
                                "%n packs of the list could not be read and are not listed.")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1",
                              "No pack has been saved from this list yet: put the name of the "
                              "pack to write in place of OUTPUT.")}},
    Marked{"trackmint::TForm1",
           {QT_TRANSLATE_NOOP("trackmint::TForm1",
                              "The pack is written to %1, where Browse last saved it.")}},
    Marked{"PackFolder", {QT_TRANSLATE_NOOP("PackFolder", "not a regular file")}},
    Marked{"PackFolder", {QT_TRANSLATE_NOOP("PackFolder", "a link that leads out of the folder")}},
    Marked{"PackFolder", {QT_TRANSLATE_NOOP("PackFolder", "a link to nothing")}},
    Marked{"PackFolder", {QT_TRANSLATE_NOOP("PackFolder", "a link that leads back to itself")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "Easy: ")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "Medium: ")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "Hard: ")}},
    Marked{"PackInfo", QT_TRANSLATE_NOOP3("PackInfo", ",", "separator between groups of digits")},
    Marked{"PackInfo", QT_TRANSLATE_NOOP3("PackInfo", ".", "decimal point")},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "1 byte")}},
    Marked{"PackInfo", {QT_TRANSLATE_N_NOOP("PackInfo", "%1 bytes")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "Size: ")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "easy")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "medium")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "hard")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "MiB")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "GiB")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "TiB")}},
    Marked{"PackInfo", {QT_TRANSLATE_NOOP("PackInfo", "PiB")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck", "The header ends before this track's name does.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck",
                              "The track's data start before the beginning of the file.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck", "The track's data start inside the header.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck", "The track's data start past the end of the file.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck", "The track's data end before they start.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP("PackCheck", "The track's data end past the end of the file.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP(
               "PackCheck",
               "The track's data start before those of the track before it in file order.")}},
    Marked{"PackCheck",
           {QT_TRANSLATE_NOOP(
               "PackCheck",
               "The pack passes 2 GiB, the most a pack can hold, with this track's data.")}},
    Marked{"trackmint::TForm3", {QT_TRANSLATE_N_NOOP("trackmint::TForm3", "%1 of %n tracks")}},
    Marked{"trackmint::TForm3", {QT_TRANSLATE_NOOP("trackmint::TForm3", "Cancelling...")}},
    Marked{"trackmint::TracksWindow",
           {QT_TRANSLATE_NOOP("trackmint::TracksWindow", "Tracks of %1")}},
    Marked{"trackmint::TracksWindow",
           {QT_TRANSLATE_NOOP("trackmint::TracksWindow", "Reading tracks...")}},
    Marked{"trackmint::TracksWindow",
           {QT_TRANSLATE_NOOP("trackmint::TracksWindow", "Exporting...")}},
    Marked{"trackmint::TracksWindow",
           {QT_TRANSLATE_N_NOOP("trackmint::TracksWindow", "Keeping %1 of %n tracks")}},
    Marked{"trackmint::TracksWindow",
           {QT_TRANSLATE_N_NOOP("trackmint::TracksWindow", "%n damaged tracks cannot be merged.")}},
    Marked{"trackmint::TracksWindow", {QT_TRANSLATE_NOOP("trackmint::TracksWindow", "Export...")}},
    Marked{"trackmint::TrackTable", {QT_TRANSLATE_NOOP("trackmint::TrackTable", "Easy")}},
    Marked{"trackmint::TrackTable", {QT_TRANSLATE_NOOP("trackmint::TrackTable", "Medium")}},
    Marked{"trackmint::TrackTable", {QT_TRANSLATE_NOOP("trackmint::TrackTable", "Hard")}},
    Marked{"trackmint::TrackTable", {QT_TRANSLATE_NOOP("trackmint::TrackTable", "invalid")}},
    Marked{"trackmint::TrackTable",
           {QT_TRANSLATE_NOOP("trackmint::TrackTable",
                              "Repeats track %1 of this level: same name and data")}},
    Marked{"trackmint::TrackTable",
           {QT_TRANSLATE_NOOP("trackmint::TrackTable",
                              "Repeats track %1 of this level in %2: same name and data")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "File not found")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Path not found")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Invalid filename")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "File access denied")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Read beyond end of file")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Disk full")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "File too large")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Out of memory")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Another merge is using the work folder")}},
    Marked{"IoError",
           {QT_TRANSLATE_NOOP("IoError",
                              "Merged pack would be larger than 2 GiB, the most a pack can hold")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Work folder is a symbolic link")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Work folder is not owned by you")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Work folder has unsafe permissions")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Work folder is not a folder")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Output exists and is not a regular file")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Pack changed while it was being merged")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Track data start inside the header")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Work folder cannot be entered")}},
    Marked{
        "IoError",
        {QT_TRANSLATE_NOOP("IoError", "Output is in /dev or /proc, where no pack can be written")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Is a symbolic link, which is not followed")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Exists and is not a folder")}},
    Marked{"IoError", {QT_TRANSLATE_NOOP("IoError", "Folder is not empty")}},
};

// Compares two C strings that may be null, at compile time. Two nulls count as equal and one null
// as different; otherwise the characters are compared. For example, Same("a", nullptr) is false,
// while two separate "%1 (%2)" literals compare true whatever their addresses.
constexpr bool Same(const char* a, const char* b)
{
    // A string_view cannot be built from a null pointer, so nulls are settled here before any
    // contents are read.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Content equality rather than pointer equality: the catalogue and this table hold separate
    // literals that need not share an address.
    return std::string_view(a) == std::string_view(b);
}

// Every text of the catalogue is marked here, in its order, as it stands.
constexpr bool MarksAreTheCatalogues()
{
    const auto& all = Texts::Catalogue;
    // A text added to or dropped from only one side fails here, before any entry is looked at.
    if (all.size() != Marks.size())
        return false;
    // Position matters. Swapping two lines of Marks makes entry i differ even though the same
    // texts are still present.
    for (size_t i = 0; i < all.size(); ++i)
        if (!Same(all[i]->Context, Marks[i].context) ||
            !Same(all[i]->English, Marks[i].source.text) ||
            !Same(all[i]->Comment, Marks[i].source.comment))
            return false;
    return true;
}
// Evaluated by the compiler. A catalogue text that is changed, added or reordered without its mark
// here stops the build, rather than going unseen by Qt's tools and staying untranslated at run
// time.
static_assert(MarksAreTheCatalogues());

} // namespace

// Qt looks the source up under the text's context and comment in the translators installed on the
// application, and gives the English source back when none holds it. The QString is then converted
// to UTF-8 bytes.
std::string QtTranslator::Translate(const Text& text) const
{
    return QCoreApplication::translate(text.Context, text.English, text.Comment)
        .toUtf8()
        .toStdString();
}

// translate takes its plural number as an int while count is 64-bit, so PluralChooser supplies the
// int that Qt picks the plural form by.
std::string QtTranslator::Plural(const Text& text, int64_t count) const
{
    const int chooser = PluralChooser(count);
    // Qt picks the form for chooser and writes chooser's decimal digits where the text has %n.
    // When chooser equals count, the result needs no change.
    QString translated =
        QCoreApplication::translate(text.Context, text.English, text.Comment, chooser);
    // Qt writes the number it chose the form by; past an int's range that is
    // not the count itself.
    if (chooser != count)
        translated.replace(QString::number(chooser), QString::number(count));
    return translated.toUtf8().toStdString();
}

// Built on the first call, with the language's thread-safe initialisation of a function-local
// static, and kept until the program ends, so callers may keep the reference.
const QtTranslator& QtTexts()
{
    static const QtTranslator texts;
    return texts;
}

QString Shown(const std::string& text)
{
    // The length is passed explicitly, so the bytes are converted exactly as given: there is no
    // search for a terminating null, and an embedded null byte is kept.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace trackmint
