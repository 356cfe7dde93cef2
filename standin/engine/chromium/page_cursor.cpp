/*
 * Maps a CSS cursor name to a shared system cursor by scanning a fixed table and loading the
 * chosen resource with LoadCursorW.
 */
#include "engine/chromium/page_cursor.h"

namespace {

struct CursorName {
  const char* css;
  WORD id;  // the system cursor's resource number (IDC_...)
};

// Several CSS names share one system cursor; for example, every east-west resize name maps to the
// same id.
constexpr CursorName kCursors[] = {
    {"pointer", 32649},      {"text", 32513},        {"vertical-text", 32513}, {"wait", 32514},
    {"progress", 32650},     {"crosshair", 32515},   {"move", 32646},          {"all-scroll", 32646},
    {"not-allowed", 32648},  {"no-drop", 32648},     {"help", 32651},          {"ew-resize", 32644},
    {"col-resize", 32644},   {"e-resize", 32644},    {"w-resize", 32644},      {"ns-resize", 32645},
    {"row-resize", 32645},   {"n-resize", 32645},    {"s-resize", 32645},      {"nwse-resize", 32642},
    {"nw-resize", 32642},    {"se-resize", 32642},   {"nesw-resize", 32643},   {"ne-resize", 32643},
    {"sw-resize", 32643},
};

constexpr WORD kArrow = 32512;

}  // namespace

HCURSOR CursorForCss(const std::string& name) {
  WORD id = kArrow;
  for (const CursorName& cursor : kCursors) {
    // There is no break, but the table's names are unique, so at most one row matches; an unknown
    // name keeps the arrow.
    if (name == cursor.css) id = cursor.id;
  }
  return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
}
