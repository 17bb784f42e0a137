// The string grid: cells are read from the model when drawn.
#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

FltkGrid::FltkGrid() : Fl_Table(0, 0, 0, 0) {
    end();
    box(FL_DOWN_FRAME);
    // FLTK's headers stay off because fixed rows and columns are ordinary cells here, told apart
    // in draw_cell.
    col_header(0);
    row_header(0);
    col_resize(0);
    row_resize(0);
    prepare(*this, *this);
}

void FltkGrid::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) {
    if (context == CONTEXT_STARTPAGE) {
        fl_font(face, size);
        return;
    }
    if (context != CONTEXT_CELL) return;
    const StringGrid* grid = live<StringGrid>();
    if (grid == nullptr) {
        // Without a live model there is nothing to read, so the cell stays undrawn and the peer is
        // asked to reconcile.
        if (peer != nullptr) peer->scheduleReconcile();
        return;
    }
    // Either condition is enough: with fixedRows 1 and fixedCols 0 the whole of row 0 is fixed.
    // Fixed cells never show as selected.
    const bool fixed = row < fixedRows || col < fixedCols;
    const bool selected = !fixed && row == grid->selectedRow && col == grid->selectedCol;
    fl_push_clip(x, y, w, h);
    if (fixed) {
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, toFl(colors::BtnFace));
    } else {
        fl_rectf(x, y, w, h, selected ? toFl(colors::Navy) : cellColor);
        fl_color(FL_GRAY);
        // The grid lines take the last pixel row and column inside the cell, the extra pixel that
        // afterBounds adds: a model width of 64 gives 65, with the line at x + 64.
        fl_xyline(x, y + h - 1, x + w - 1);
        fl_yxline(x + w - 1, y, y + h - 1);
    }
    fl_font(face, size);
    fl_color(selected ? FL_WHITE : textColor);
    // cell() takes the column first, the reverse of draw_cell. The final 0 turns off FLTK's @
    // symbols, so such text is drawn literally.
    fl_draw(grid->cell(col, row).c_str(), x + 2, y + 2, w - 4, h - 4,
            FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_CLIP, nullptr, 0);
    fl_pop_clip();
}

void FltkGrid::applyFont(Fl_Font fontFace, int fontSize, Fl_Color color) {
    FltkBinding::applyFont(fontFace, fontSize, color);
    // Kept because draw_cell sets the font and colour itself.
    face = fontFace;
    size = fontSize;
    textColor = color;
}

void FltkGrid::applyColor(Fl_Color background) {
    color(background);
    cellColor = background;
}

void FltkGrid::afterBounds() {
    const auto& model = static_cast<const StringGrid&>(*control);
    // The counts are set before the widths, since a column must exist before it can be given one.
    if (cols() != model.colCount()) cols(model.colCount());
    if (rows() != model.rowCount()) rows(model.rowCount());
    // The original draws a one-pixel grid line after every cell.
    for (int col = 0; col < model.colCount(); ++col) {
        if (col_width(col) != model.colWidth(col) + 1) col_width(col, model.colWidth(col) + 1);
    }
    row_height_all(model.defaultRowHeight + 1);
}

void FltkGrid::applyState() {
    peer->applyBounds(*this);
    redraw();
}

void FltkGrid::callback(Fl_Widget*) {
    // Only a press on a cell selects; other events and table areas are ignored.
    if (Fl::event() != FL_PUSH || callback_context() != Fl_Table::CONTEXT_CELL) return;
    const int row = callback_row();
    const int col = callback_col();
    // With fixedRows 1, a click in row 0 leaves the selection as it was.
    if (row < fixedRows || col < fixedCols) return;
    peer->userInput(control, [row, col](Control& c) {
        auto* model = dynamic_cast<StringGrid*>(&c);
        if (model == nullptr) return;
        // The selection is stored before click(), so code run by the click sees the new cell.
        model->selectedRow = row;
        model->selectedCol = col;
        model->click();
    });
    redraw();
}

}  // namespace qmv::platform
