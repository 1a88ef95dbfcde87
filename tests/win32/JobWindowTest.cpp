// The list saved and opened again as a job, and shown as a command line.
#include "runtime/Utf16.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

using Item = TForm1::ListMenuItem;

PackContent OnePack(const std::string& name)
{
    // Two easy tracks, one medium and no hard, each name prefixed so that the packs differ.
    return {{{{name + "1", "xx"}, {name + "2", "y"}}, {{name + "3", "zzz"}}, {}}};
}

} // namespace

TEST(JobWindow, ASavedListOpensAgainNamingTheMissingPack)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(OnePack("a")));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(OnePack("b")));
    program.Add({a, b});
    // The scripted save dialog answers with this path, which has no extension, and the job is
    // expected at the same path with .lvkjob added.
    program.dialogs.saveAnswers.push_back(Widen(program.temp.File("list")));
    program.form1->ListMenuChosen(Item::MenuSaveList);
    const std::string job = program.temp.File("list.lvkjob");
    ASSERT_EQ(ReadFileBytes(job).empty(), false);
    EXPECT_EQ(program.dialogs.filters.back(), L"Trackmint jobs (*.lvkjob)");

    // b is removed from disk before the job is opened, so only a can be read back.
    std::remove(Narrow(b).c_str());
    program.dialogs.openAnswers.push_back({Widen(job)});
    program.form1->ListMenuChosen(Item::MenuOpenList);
    program.WaitForReading();
    EXPECT_EQ(program.form1->ListedPacks(), std::vector<std::string>{Narrow(a)});
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    EXPECT_EQ(program.dialogs.errors[0].text,
              L"1 packs of the list could not be read and are not listed.");
    // rfind from position 0 is a starts-with test: the detail must begin with b's path and a
    // colon.
    EXPECT_EQ(program.dialogs.errors[0].detail.rfind(b + L": ", 0), 0U);
}

TEST(JobWindow, AJobThatIsNoJobIsRefusedWhole)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(OnePack("a")));
    program.Add({a});
    // WritePack writes any bytes. Here it writes text that is not valid JSON, under a job's
    // extension.
    const std::wstring job = program.WritePack("bad.lvkjob", "{ not json");
    program.form1->OpenPacks({job});
    program.WaitForReading();
    // The pack already listed stays, and nothing from the bad job is added.
    EXPECT_EQ(program.form1->ListedPacks(), std::vector<std::string>{Narrow(a)});
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    EXPECT_EQ(program.dialogs.errors[0].text, L"The list could not be opened.");
}

TEST(JobWindow, TheCommandLineIsQuotedForCmdWithItsOutput)
{
    Program program;
    program.Add({program.WritePack("a b.lvk", BuildPack(OnePack("a")))});
    // The scripted confirmation answers no, so the question is only shown and recorded.
    program.dialogs.confirmAnswers.push_back(false);
    program.form1->ListMenuChosen(Item::MenuCommandLine);
    ASSERT_EQ(program.dialogs.questions.size(), 1U);
    const ScriptedDialogs::Message& shown = program.dialogs.questions[0];
    EXPECT_NE(shown.text.find(L"OUTPUT"), std::wstring::npos);
    // The space in the pack's path needs quotes, so the detail starts with the command, OUTPUT in
    // place of the output file, and an opening quote.
    EXPECT_EQ(shown.detail.rfind(L"trackmint-cli merge -o OUTPUT \"", 0), 0U)
        << Narrow(shown.detail);
}
