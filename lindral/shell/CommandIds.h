#pragma once

// The program's command ids, each defined here once. They keep the original's numbers: the
// routing, the string table's prompts, the help topics and the stored toolbar settings know
// them by number.
namespace command_id {
// The application's commands.
inline constexpr int About = 1000;
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrint = 57607;    // the process diagram
inline constexpr int FileMruFile1 = 57616; // the recent files follow it: 57617 to 57619
inline constexpr int FileMruFile2 = 57617;
inline constexpr int FileMruFile3 = 57618;
inline constexpr int FileMruFile4 = 57619;
inline constexpr int AppExit = 57665;
inline constexpr int ContextHelp = 57669; // What's This?
inline constexpr int Help = 57670;        // F1
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowNext = 39097;
inline constexpr int WindowPrevious = 39098;
inline constexpr int HelpContents = 39101;
inline constexpr int HelpIndex = 39102;

// The main frame's bars and the run-program box.
inline constexpr int ViewStandardBar = 39075;
inline constexpr int ViewWorklistBar = 39077; // also the child frame's "Worklist Browser"
inline constexpr int ViewStatusBar = 39254;
inline constexpr int ViewRunProgramBar = 39251;
inline constexpr int ToolsOptions = 39167;
inline constexpr int ToolsRunProgram = 39074;
inline constexpr int RunSession = 39249; // "Open the session"
inline constexpr int CreateErpShortcut = 39255;
inline constexpr int FocusRunProgram = 39253;
inline constexpr int SessionLabel = 39252;
inline constexpr int RunProgramBox = 1247;

// The child frame's commands.
inline constexpr int FilePrintPreview = 39185;
inline constexpr int DocumentProperties = 39037; // File/Properties
inline constexpr int EditCopy = 57634;           // the process diagram
inline constexpr int ViewShortcutBar = 39141;
inline constexpr int HideNavigationPane = 39142; // also View/Navigation Pane
inline constexpr int HideWorkPane = 39143;       // the information pane; also View/Work Pane
inline constexpr int HidePropertiesPane = 39028; // the list pane; also View/Properties Pane
inline constexpr int NavigationTabsTop = 39144;
inline constexpr int NavigationTabsBottom = 39146;
inline constexpr int InformationTabsTop = 39148;
inline constexpr int InformationTabsBottom = 39150;
inline constexpr int TabWork = 39115;
inline constexpr int TabPullAndLink = 39116;
inline constexpr int TabProcess = 39117;
inline constexpr int TabInformation = 39118;
inline constexpr int TabHistory = 39119;
inline constexpr int RefreshAll = 39006;
inline constexpr int RefreshErp = 39027;
inline constexpr int RefreshProcessBrowser = 39025;
inline constexpr int RefreshOther = 39026; // known only by its help topic
inline constexpr int FilterHelp = 39017;   // first item of the tree submenus
inline constexpr int FilterManual = 39132;
inline constexpr int FilterApplication = 39134;
inline constexpr int FilterFileBased = 39135;
inline constexpr int FilterSupportApp = 39136;
inline constexpr int FilterUrl = 39133;
inline constexpr int FilterRepeating = 39033;
inline constexpr int OnlyMainProcesses = 39018;
inline constexpr int ExpandAll = 39196; // the selected tree item's whole subtree
inline constexpr int CollapseAll = 39197;
inline constexpr int ItemProperties = 39112;
inline constexpr int ItemRoles = 39113;
inline constexpr int ProcessHelp = 39016; // first item of the process submenus
inline constexpr int ProcessUrl = 39106;
inline constexpr int ProcessSupportApp = 39107;
inline constexpr int ActualSize = 39158;
inline constexpr int FitInWindow = 39155;
inline constexpr int ZoomIn = 39157;
inline constexpr int ZoomOut = 39156;
inline constexpr int ShowParentProcess = 39020;
inline constexpr int ShowProcessHeader = 39108;
inline constexpr int ShowExternalCodes = 39023;
inline constexpr int ProcessRoles = 39109;
inline constexpr int ProcessProperties = 39110;
inline constexpr int CustomizePropertiesPane = 39036;
inline constexpr int GoBack = 39175;
inline constexpr int GoForward = 39176;
inline constexpr int OpenTreeItem = 39194; // also the work bar's and the history's Open
inline constexpr int FindFromHere = 39188; // Tools/Find and the tree's Find
inline constexpr int ChangeCompany = 39024;
inline constexpr int SystemMove = 61456;     // the child window's Move
inline constexpr int SystemMaximize = 61488; // and Maximize
inline constexpr int WindowOther = 61215;    // known only by its help topic
inline constexpr int HelpOther = 39099;      // known only by its help topic

// The object menus of the trees, the list and the diagram; the diagram view runs these by the
// same ids.
inline constexpr int Properties = 39005;
inline constexpr int RefreshItem = 39038;
inline constexpr int PrintTreeItem = 39198; // the selected process or help text
inline constexpr int Roles = 39084;
inline constexpr int CreateShortcut = 39201; // a desktop shortcut to the selected object
inline constexpr int ObjectHelp = 39090;
inline constexpr int ObjectUrl = 39093;
inline constexpr int ObjectSupportApp = 39095;
inline constexpr int ProcessHeaderToggle = 39082; // the diagram menu's Show Process Header
inline constexpr int WorkflowAttributes = 39069;
inline constexpr int FirstUrl = 39011;
inline constexpr int SecondUrl = 39012;
inline constexpr int FirstSupportApp = 39013;
inline constexpr int SecondSupportApp = 39014;
inline constexpr int ListSortAscending = 39034;
inline constexpr int ListSortDescending = 39035;
inline constexpr int ToggleListPane = 39039;
inline constexpr int HistorySortAscending = 39063;
inline constexpr int HistorySortDescending = 39064;
inline constexpr int HistoryClearAll = 39065;
inline constexpr int HistoryHideWorkPane = 39067;
inline constexpr int TabsTop = 39210;
inline constexpr int TabsBottom = 39211;

// The web view's toolbar and address box.
inline constexpr int WebBack = 39169;
inline constexpr int WebForward = 39170;
inline constexpr int WebHome = 39171;
inline constexpr int WebStop = 39172;
inline constexpr int WebRefresh = 39173;
inline constexpr int WebSearch = 39174;
inline constexpr int AddressBox = 39030;

// The worklist browser bar: its button, and the commands known only by their help topic.
inline constexpr int WorklistButton = 39049;
inline constexpr int WorklistBar43 = 39043;
inline constexpr int WorklistBar44 = 39044;
inline constexpr int WorklistBar46 = 39046;
inline constexpr int WorklistBar47 = 39047;
inline constexpr int WorklistBar48 = 39048;
inline constexpr int WorklistBar53 = 39053;
inline constexpr int WorklistBar54 = 39054;
inline constexpr int WorklistBar55 = 39055;
inline constexpr int WorklistBar56 = 39056;
inline constexpr int WorklistBar57 = 39057;
inline constexpr int WorklistBar58 = 39058;
inline constexpr int WorklistBar62 = 39062;

// The work bar's menus.
inline constexpr int BarPaste = 39080;
inline constexpr int BarLargeIcons = 39212;
inline constexpr int BarSmallIcons = 39213;
inline constexpr int BarAddGroup = 39214;
inline constexpr int BarHide = 39216;
inline constexpr int BarRenameGroup = 39227;
inline constexpr int BarCut = 39228;
inline constexpr int BarCopy = 39229;
inline constexpr int BarRenameShortcut = 39231;
inline constexpr int BarRemoveShortcut = 39232;
inline constexpr int BarRemoveGroup = 39233;
} // namespace command_id

// The main frame's bars, as SetBarVisible and the options sheet number them.
namespace bar_number {
enum Bar : int { standard = 0, worklist = 1, status = 2, run_program = 3 };
} // namespace bar_number
