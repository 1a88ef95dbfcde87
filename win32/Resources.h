// The ids of the windows and controls of trackmint.exe, shared by its
// resource script and its code; plain numbers, so that windres needs no
// Windows header to read them.
#pragma once

#define IDD_FORM1 100
#define IDD_FORM2 101
#define IDD_FORM3 102
#define IDD_TRACKS 103
#define IDD_ARRANGE 104

// Form1, the main window; a label keeps its number, as Label8 is 1008.
#define IDC_LABEL(n) (1000 + (n))
#define IDC_LISTBOX1 1101
#define IDC_BUTTON1 1102
#define IDC_BUTTON2 1103
#define IDC_BUTTON3 1104
#define IDC_CHECKBOX1 1105
#define IDC_GROUPBOX1 1111
#define IDC_GROUPBOX2 1112
#define IDC_GROUPBOX3 1113
// Its keys: F1 opens About.
#define IDA_FORM1 110
#define IDM_ABOUT 1120
// "Arrange...", left of "About...".
#define IDC_ARRANGE 1121
// "Reading packs..." while packs added are read, bottom left.
#define IDC_READING 1122

// Form2 (About): Label1 to Label4 as IDC_LABEL(1) to IDC_LABEL(4), "Ok" as
// IDOK.

// Form3 (Saving): Label2 as IDC_LABEL(2), "Ok" as IDOK, "Cancel" as IDCANCEL,
// so that Escape cancels.
#define IDC_PROGRESSBAR1 1201

// The Tracks window: "Ok" as IDOK, "Cancel" as IDCANCEL.
#define IDC_NAMESIN_LABEL 1301
#define IDC_NAMESIN 1302
#define IDC_TRACKS 1303
#define IDC_FIND_LABEL 1304
#define IDC_FIND 1305
#define IDC_DAMAGED_ICON 1306
#define IDC_DAMAGED 1307
#define IDC_LEAVEOUT_DAMAGED 1308
#define IDC_KEEPING 1309

// The Arrange window: "Ok" as IDOK, "Cancel" as IDCANCEL; a caption and a
// list for each level, by the level's number.
#define IDC_ARRANGE_RULES 1401
#define IDC_ARRANGE_RESET 1402
#define IDC_ARRANGE_CAPTION(level) (1410 + (level))
#define IDC_ARRANGE_LIST(level) (1420 + (level))
