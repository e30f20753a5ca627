#pragma once
// Menu 128 and the command identifiers of the workbench.

enum QuarnelCommand : int {
    ID_CONSTRUCT_TIN = 32796,
    ID_CONSTRUCT_TIN_CONVEX = 32797,
    ID_DISPLAY_MONITOR = 32800,
    ID_GENERATE_RANDOM_SAMPLE = 32787,
    ID_GENERATE_OSKEL_SAMPLE = 32775,
    ID_DERURIRA_TEST = 32777,
    ID_POLYGON_TRIANGULATION = 32785,
    ID_APP_EXIT = 57665,
    ID_DRAW_2D_NODES = 32799,
    ID_DRAW_2D_LINES = 32798,
    ID_DRAW_3D_NODES = 32794,
    ID_DRAW_3D_LINES = 32783,
    ID_DRAW_3D_FACETS = 32795,
    ID_HELP_QUARNEL = 32803,
    ID_APP_ABOUT = 57664,
    ID_VIEW_FIT = 32810,
    ID_VIEW_SAVE_PICTURE = 32811,
};

struct MenuItemResource {
    int popup;             // 0 Terrain, 1 Draw, 2 Help, 3 View
    int command;           // 0 for a separator
    const char* resource;  // the label as the menu resource holds it
    const char* japanese;  // relabelled text on a Japanese system; null: not relabelled
    const char* english;   // relabelled text elsewhere
};

inline constexpr const char* kPopupTitles[3] = {"Terrain", "Draw", "&Help"};

inline constexpr MenuItemResource kMenu128[] = {
    {0, ID_CONSTRUCT_TIN, "Construct TIN", "TIN生成", "Contruct TIN"},
    {0, ID_CONSTRUCT_TIN_CONVEX, "Construct TIN - Convex Hull", "TIN生成（凸包）", "Contruct TIN - Convex Hull"},
    {0, ID_DISPLAY_MONITOR, "Display Monitor", "モニター表示", "Display Monitor"},
    {0, 0, nullptr, nullptr, nullptr},
    {0, ID_GENERATE_RANDOM_SAMPLE, "Generate Random Sample", nullptr, nullptr},
    {0, ID_GENERATE_OSKEL_SAMPLE, "Generate Oskel Sample ", nullptr, nullptr},
    {0, ID_DERURIRA_TEST, "DeruRira Test", nullptr, nullptr},
    {0, ID_POLYGON_TRIANGULATION, "Polygon Triangulation", nullptr, nullptr},
    {0, ID_APP_EXIT, "Exit", "終了", "Exit"},
    {1, ID_DRAW_2D_NODES, "2D - Nodes", "2D - 点", "2D - Nodes"},
    {1, ID_DRAW_2D_LINES, "2D - Lines", "2D - 線", "2D - Line"},
    {1, 0, nullptr, nullptr, nullptr},
    {1, ID_DRAW_3D_NODES, "3D - Nodes", "3D - 点", "3D - Nodes"},
    {1, ID_DRAW_3D_LINES, "3D - Lines", "3D - 線", "3D - Line"},
    {1, ID_DRAW_3D_FACETS, "3D - Facets", "3D - 面", "3D - Facets"},
    {2, ID_HELP_QUARNEL, "Quarnel Help", nullptr, nullptr},
    {2, ID_APP_ABOUT, "&About Quarnel...", nullptr, nullptr},
};

// The View pop-up, between Draw and Help: framing the drawing and saving what is shown.
inline constexpr const char* kViewPopupTitle = "View";
inline constexpr MenuItemResource kViewMenu[] = {
    {3, ID_VIEW_FIT, "Fit to View", "全体表示", "Fit to View"},
    {3, ID_VIEW_SAVE_PICTURE, "Save Picture...", "画像の保存...", "Save Picture..."},
};

// The development commands, removed from the menu at start.
inline constexpr int kDevelopmentCommands[4] = {ID_GENERATE_OSKEL_SAMPLE, ID_GENERATE_RANDOM_SAMPLE, ID_DERURIRA_TEST,
                                                ID_POLYGON_TRIANGULATION};

// String 57344, the application title.
inline constexpr const char* kApplicationTitle = "Quarnel";

// String table entries the About box shows.
inline constexpr const char* kProgramName = "Quarnel - TIN Workbench";                       // 130
inline constexpr const char* kNoticeLine = "Delaunay TIN construction and terrain viewing";  // 131
inline constexpr const char* kWebAddress = "www.tepnor.example";                             // 129
