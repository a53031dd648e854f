/*
 * Holds the object name strings as compile-time constants, grouped by window: the main window with
 * its menus and find fields, then the go-to-line, compare and about dialogs. Code that uses a
 * constant follows a changed string at the next build, but an outside script that spells the
 * string itself does not, and nothing here would report the mismatch. Treat the strings as an
 * interface and the constant names as free to change.
 */
#pragma once

namespace lintwin::object_name {

// The names the window's objects answer to, for anything that looks them up by name
// (accessibility tools, tests, scripts). They are set from here and spelled nowhere else.

inline constexpr char kMainWindow[] = "frmMain";
inline constexpr char kActionFrame[] = "frmAction";
inline constexpr char kOpenButton[] = "cmdOpen";
// The string differs from the constant's wording here, as it does for several others below, so
// search for both when tracing a lookup.
inline constexpr char kScanButton[] = "cmdStart";
// This string is also the value of kAboutOkButton, the one duplicate in the list.
// QObject::findChild searches nested children by default, so start a lookup from the window that
// is meant.
inline constexpr char kAboutButton[] = "Command1";
inline constexpr char kQuitButton[] = "cmdQuit";
inline constexpr char kMeter[] = "ProgressBar";
inline constexpr char kSourceFrame[] = "frmOrig";
inline constexpr char kSourceList[] = "lstShow";
inline constexpr char kDuplicatesFrame[] = "frmDup";
inline constexpr char kResultsList[] = "List2";
// The next two strings begin with this one, so a lookup by prefix or loose pattern would match all
// three; compare the whole name.
inline constexpr char kStatusLine[] = "StatusBar";
inline constexpr char kStatusText[] = "StatusBarText";
inline constexpr char kFileDetails[] = "StatusBarDetails";
inline constexpr char kResultsMenu[] = "mnuPopup";
inline constexpr char kCopyEntry[] = "mnuCopy";
inline constexpr char kSaveCopyEntry[] = "mnuSaveCopy";
inline constexpr char kSaveByRuleMenu[] = "mnuSaveByRule";
inline constexpr char kSaveKeepingLastEntry[] = "mnuSaveKeepingLast";
inline constexpr char kSaveOccurringOnceEntry[] = "mnuSaveOccurringOnce";
inline constexpr char kCopyAllEntry[] = "mnuCopyAll";
inline constexpr char kSaveEntriesEntry[] = "mnuSaveEntries";
inline constexpr char kLargestFirstEntry[] = "mnuLargestFirst";
// The menu and its entry differ only by the "Popup" ending, so swapping the two strings would
// still compile but lead lookups to the wrong object.
inline constexpr char kCompareMenu[] = "mnuComparePopup";
inline constexpr char kCompareEntry[] = "mnuCompare";
inline constexpr char kShownAsMenu[] = "mnuShownAs";
inline constexpr char kSourceFindField[] = "txtFindSource";
inline constexpr char kSourceFindLabel[] = "lblFindSource";
inline constexpr char kResultsFindField[] = "txtFindDup";
inline constexpr char kResultsFindLabel[] = "lblFindDup";

inline constexpr char kGoToLineDialog[] = "frmGoToLine";
inline constexpr char kLineNumberBox[] = "txtLineNumber";
inline constexpr char kLineNumberProblem[] = "lblLineProblem";
inline constexpr char kGoToLineButtons[] = "cmdGoToLineButtons";

inline constexpr char kCompareDialog[] = "frmCompare";
inline constexpr char kIgnoreCaseBox[] = "chkIgnoreCase";
inline constexpr char kIgnoreSpaceBox[] = "chkIgnoreSpace";
inline constexpr char kSkipFieldsBox[] = "txtSkipFields";
inline constexpr char kSkipCharsBox[] = "txtSkipChars";
inline constexpr char kCheckCharsBox[] = "txtCheckChars";
inline constexpr char kKeyFieldsBox[] = "txtKeyFields";
inline constexpr char kSeparatorBox[] = "txtSeparator";
inline constexpr char kCompareProblem[] = "lblCompareProblem";
inline constexpr char kCompareButtons[] = "cmdCompareButtons";

inline constexpr char kAboutDialog[] = "frmAbout";
// From here the strings are mostly bare numbered names that say nothing of the object's role; only
// the constant tells which is which.
inline constexpr char kAboutPicture[] = "Image1";
inline constexpr char kAboutTitle[] = "Label1";
inline constexpr char kAboutAuthor[] = "Label2";
inline constexpr char kAboutMailCaption[] = "Label3";
inline constexpr char kAboutHomepageCaption[] = "Label4";
// The numbering jumps from Label4 to Label6, so don't work out a string by counting on from the
// one before.
inline constexpr char kAboutVersion[] = "Label6";
inline constexpr char kAboutMailLink[] = "Label7";
inline constexpr char kAboutHomepageLink[] = "Label8";
// The same name as the main window's About button: each answers to it within its own window.
inline constexpr char kAboutOkButton[] = "Command1";

}  // namespace lintwin::object_name
