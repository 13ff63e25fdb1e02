/*
 * Builds a flat report list on QTreeWidget: row texts and each row's image index, user data and
 * faded flag live in the top-level items, while column formats, colours and cell kinds live in
 * m_state. Left and right clicks on marked cells go to handleClick, which first validates and
 * stores any open editor, then runs the button or check behaviour or opens a line edit or
 * drop-down over the cell. m_editRow and m_editColumn name that cell: they move with inserted rows
 * and with sorting, and deleting rows resets them to -1. With whole-row selection on, drawRow
 * rebuilds each row through rowAt and hands it to CListRowPainter. Printing gives CListPrintJob
 * the CListContents copy made by contents().
 */
#include "listctrl/listctrlext.h"

#include "listctrl/listprintjob.h"
#include "listctrl/listrowpainter.h"
#include "shell/languagetable.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace {

// Per-row values are stored on column 0 of each item under user roles, so they never show as text.
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kStateImageRole = Qt::UserRole + 2;
constexpr int kCutRole = Qt::UserRole + 3;

// A check cell counts as ticked exactly when its text equals this string, so the tick is stored as
// the cell's text.
const QString kChecked = QStringLiteral("X");

// Every row has the list's one row height.
class CRowHeightDelegate : public QStyledItemDelegate {
public:
    // Keeps the base width hint but takes the height from the list, so every row is
    // CListCtrlExt::rowHeight() high.
    explicit CRowHeightDelegate(CListCtrlExt* list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_list->rowHeight()};
    }

private:
    CListCtrlExt* m_list;
};

// Only the whole list can be printed: selection, page-range and current-page printing are switched
// off, and the range is forced to all pages.
bool askPrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(Translate("Print"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

// font changes only when the operator accepts; on cancel it keeps the start font and false is
// returned.
bool askFont(QFont& font, QWidget* parent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, Translate("Font"));
    if (ok)
        font = chosen;
    return ok;
}

} // namespace

CListCtrlExt::CListCtrlExt(QWidget* parent) : QTreeWidget(parent)
{
    // Makes the tree behave as a flat single-selection list of whole rows, with no built-in
    // editing; cells are edited through the list's own editors.
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(0);
    setItemDelegate(new CRowHeightDelegate(this));
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // A minimum section size of 0 lets a column of width 0 stay hidden.
    header()->setMinimumSectionSize(0);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // An empty m_headingCompare makes sort fall back to compareRows.
        if (m_sortable)
            sort(column, m_headingCompare);
    });
    // The default colours come from the current palette, so an unchanged list matches the style.
    const QPalette pal = palette();
    m_state.look.text = pal.color(QPalette::Text);
    m_state.look.textBackground = pal.color(QPalette::Base);
    m_state.look.background = pal.color(QPalette::Base);
    m_state.look.highlight = pal.color(QPalette::Highlight);
    m_state.look.highlightText = pal.color(QPalette::HighlightedText);
    m_state.look.grid = pal.color(QPalette::Mid);
}

CListCtrlExt::~CListCtrlExt() = default;

// --- columns and rows ---------------------------------------------------------------------

int CListCtrlExt::insertColumn(int column, const QString& heading, int alignment, int width)
{
    const int count = columnCount();
    // A column past the end is appended; a negative one becomes 0.
    column = std::clamp(column, 0, count);
    if (width > 0)
        width = std::max(width, headingWidth(heading));
    setColumnCount(count + 1);
    // Only the horizontal part of the alignment is kept, and none at all means left:
    // Qt::AlignVCenter alone gives Qt::AlignLeft.
    const int horizontal = alignment & Qt::AlignHorizontal_Mask;
    m_state.columns.insert(column, {heading, horizontal ? horizontal : int(Qt::AlignLeft), width});
    // Texts of later columns move one to the right with their headings.
    for (int r = 0; r < rowCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = count; c > column; --c)
            item->setText(c, item->text(c - 1));
        item->setText(column, QString());
    }
    // Headings from the new column onward are rewritten from m_state.columns, because the header
    // item's texts are not shifted.
    for (int c = column; c <= count; ++c) {
        headerItem()->setText(c, m_state.columns[c].heading);
        headerItem()->setTextAlignment(c, Qt::Alignment(m_state.columns[c].alignment) |
                                              Qt::AlignVCenter);
    }
    // Widths also move right from the rightmost column, then the new column gets its own width.
    for (int c = count; c > column; --c)
        setColumnWidth(c, columnWidth(c - 1));
    setColumnWidth(column, width);
    return column;
}

int CListCtrlExt::headingWidth(const QString& heading) const
{
    if (heading.isEmpty())
        return 0;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    // For example, a 50-pixel heading with a 4-pixel header margin needs 50 + 8 + 2 = 60 pixels.
    return header()->fontMetrics().horizontalAdvance(heading) + 2 * margin + 2;
}

void CListCtrlExt::setFillColumn(int column)
{
    m_fillColumn = column;
    fillWidth();
}

void CListCtrlExt::fillWidth()
{
    // Without a valid fill column, every column keeps its own width.
    if (m_fillColumn < 0 || m_fillColumn >= columnCount())
        return;
    int others = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (c != m_fillColumn)
            others += columnWidth(c);
    const int least = std::max(m_state.columns[m_fillColumn].width,
                               headingWidth(m_state.columns[m_fillColumn].heading));
    // The fill column takes whatever the viewport has left, but no less than its set width or
    // heading: with a 500-pixel viewport, 300 pixels of other columns and a least width of 80, it
    // becomes 200.
    setColumnWidth(m_fillColumn, std::max(least, viewport()->width() - others));
}

void CListCtrlExt::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // Runs on every resize, so the fill column keeps taking the room left over.
    fillWidth();
}

int CListCtrlExt::columnAlignment(int column) const
{
    return column >= 0 && column < m_state.columns.size() ? m_state.columns[column].alignment
                                                          : int(Qt::AlignLeft);
}

int CListCtrlExt::insertItem(int row, const QString& label, int image)
{
    // Out-of-range rows are clamped; a row beyond the end is appended.
    row = std::clamp(row, 0, rowCount());
    CListRow r;
    r.texts = QStringList{label};
    r.image = image;
    insertRows(row, {r});
    return row;
}

void CListCtrlExt::insertRows(int row, const QList<CListRow>& rows)
{
    row = std::clamp(row, 0, rowCount());
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const CListRow& r : rows) {
        auto* item = new QTreeWidgetItem;
        for (int column = 0; column < r.texts.size(); ++column)
            item->setText(column, r.texts[column]);
        // Both image roles are always set here, even to -1, so rowAt finds them valid for these
        // rows.
        item->setData(0, kImageRole, r.image);
        item->setData(0, kStateImageRole, r.stateImage);
        items.append(item);
    }
    insertTopLevelItems(row, items);
    // The cell sets are told once per inserted row, each time at the same first index.
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_state.cells.rowInserted(row);
    // An edited row at or after the insertion point moves down by the number of rows: editing row
    // 3 and inserting 2 rows at 3 gives row 5.
    if (m_editRow >= row)
        m_editRow += int(rows.size());
}

bool CListCtrlExt::setItemText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, text);
    return true;
}

QString CListCtrlExt::itemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && column >= 0 ? item->text(column) : QString();
}

bool CListCtrlExt::setItemData(int row, quintptr data)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    // Stored as a 64-bit value, so any quintptr fits; itemData gives 0 both for a missing row and
    // for a stored 0.
    item->setData(0, kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

quintptr CListCtrlExt::itemData(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<quintptr>(item->data(0, kItemDataRole).toULongLong()) : 0;
}

bool CListCtrlExt::setItemImage(int row, int image)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kImageRole, image);
    return true;
}

bool CListCtrlExt::setItemStateImage(int row, int stateImage)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kStateImageRole, stateImage);
    return true;
}

bool CListCtrlExt::setItemCut(int row, bool cut)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kCutRole, cut);
    return true;
}

void CListCtrlExt::setSmallImages(const QList<QImage>& images)
{
    m_state.look.smallImages = images;
    updateRowHeight();
}

void CListCtrlExt::setStateImages(const QList<QImage>& images)
{
    m_state.look.stateImages = images;
    updateRowHeight();
}

bool CListCtrlExt::deleteRow(int row)
{
    // Editors are closed even when the row does not exist, since the rows below would shift under
    // them.
    destroyEditors();
    m_editRow = m_editColumn = -1;
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    delete takeTopLevelItem(row);
    m_state.cells.rowRemoved(row);
    return true;
}

void CListCtrlExt::deleteAllItems()
{
    destroyEditors();
    m_editRow = m_editColumn = -1;
    clear();
    m_state.cells.rowsCleared();
}

int CListCtrlExt::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // With single selection, the first selected item is the only one.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void CListCtrlExt::selectRow(int row)
{
    clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}

int CListCtrlExt::rowHeight() const
{
    // Font height plus 4, raised to the tallest small or state image: a 13-pixel font gives 17,
    // and a 20-pixel image raises that to 20.
    int height = fontMetrics().height() + 4;
    for (const QList<QImage>* images : {&m_state.look.smallImages, &m_state.look.stateImages}) {
        for (const QImage& image : *images)
            height = std::max(height, image.height());
    }
    return height;
}

void CListCtrlExt::updateRowHeight()
{
    // Uniform rows cache their height; a new font or image list needs a fresh layout.
    doItemsLayout();
    viewport()->update();
}

QRect CListCtrlExt::cellRect(int row, int column) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount())
        return {};
    const QRect rowRect = visualItemRect(item);
    // The x position comes from the header section, so it follows horizontal scrolling; an unknown
    // row or column gives an empty rectangle.
    return {header()->sectionViewportPosition(column), rowRect.top(), columnWidth(column),
            rowRect.height()};
}

// --- look ---------------------------------------------------------------------------------

void CListCtrlExt::setWholeRowSelection(bool on)
{
    if (on == m_wholeRow)
        return;
    setUpdatesEnabled(false);
    m_wholeRow = on;
    setUpdatesEnabled(true);
    viewport()->update();
}

void CListCtrlExt::setShadedRows(bool on)
{
    m_state.look.shadedRows = on;
    viewport()->update();
}

void CListCtrlExt::setGridLines(bool on)
{
    m_state.look.gridLines = on;
    viewport()->update();
}

void CListCtrlExt::setCheckBoxes(bool on)
{
    m_state.look.checkBoxes = on;
    viewport()->update();
}

void CListCtrlExt::setShadeColour(const QColor& colour)
{
    m_state.look.shade = colour;
    viewport()->update();
}

void CListCtrlExt::setTextColour(const QColor& colour)
{
    m_state.look.text = colour;
    // The palette is changed as well, so the base class's drawing uses the new colour when
    // whole-row selection is off.
    QPalette pal = palette();
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
}

void CListCtrlExt::setTextBackgroundColour(const QColor& colour)
{
    m_state.look.textBackground = colour;
    viewport()->update();
}

void CListCtrlExt::setBackgroundColour(const QColor& colour)
{
    m_state.look.background = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    setPalette(pal);
}

void CListCtrlExt::setShowSelectionAlways(bool on)
{
    m_showSelectionAlways = on;
    viewport()->update();
}

void CListCtrlExt::markHeadingRow(int row)
{
    m_state.cells.markHeadingRow(row);
    viewport()->update();
}

void CListCtrlExt::shadeColumn(int column)
{
    m_state.cells.shadeColumn(column);
    viewport()->update();
}

void CListCtrlExt::unshadeColumn(int column)
{
    m_state.cells.unshadeColumn(column);
    viewport()->update();
}

// --- cells and editing --------------------------------------------------------------------

void CListCtrlExt::makeCellEditable(int row, int column)
{
    m_state.cells.makeEditable(row, column);
}

void CListCtrlExt::makeButtonCell(int row, int column)
{
    m_state.cells.makeButton(row, column);
}

void CListCtrlExt::makeChoiceCell(int row, int column, const QString& choices)
{
    m_state.cells.makeChoice(row, column, choices);
}

void CListCtrlExt::makeCheckCell(int row, int column, bool checked)
{
    m_state.cells.makeCheck(row, column);
    // The tick is written as the cell's text, so isChecked and the check toggle in handleClick
    // both read it from there.
    setItemText(row, column, checked ? kChecked : QString());
    viewport()->update();
}

bool CListCtrlExt::isChecked(int row, int column) const
{
    return itemText(row, column) == kChecked;
}

QString CListCtrlExt::editorText() const
{
    if (m_edit)
        return m_edit->text();
    // A drop-down with nothing selected gives an empty text.
    if (m_choice)
        return m_choice->currentIndex() >= 0 ? m_choice->currentText() : QString();
    return {};
}

QLineEdit* CListCtrlExt::editBox() const
{
    return m_edit.data();
}

QComboBox* CListCtrlExt::choiceBox() const
{
    return m_choice.data();
}

void CListCtrlExt::commitEditor()
{
    // Without an open editor there is nothing to store; an empty text would wipe the cell.
    if (m_edit || m_choice)
        setItemText(m_editRow, m_editColumn, editorText());
}

void CListCtrlExt::endEditing()
{
    destroyEditors();
    m_editRow = m_editColumn = -1;
    m_state.cells.endEditing();
}

void CListCtrlExt::destroyEditors()
{
    // QPointer turns null once its widget is deleted, and deleting null does nothing, so this can
    // be called when no editor is open.
    delete m_edit.data();
    delete m_choice.data();
}

void CListCtrlExt::mousePressEvent(QMouseEvent* event)
{
    // Only left and right clicks reach the cell handling; other buttons go straight to the tree.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        if (m_state.cells.hasClickableCells())
            handleClick(event->position().toPoint());
        // When a validation or button callback is set, the click is consumed even if it hit no
        // marked cell, so the tree does not change the selection by itself.
        if (m_validate || m_button) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CListCtrlExt::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateRowHeight();
}

void CListCtrlExt::handleClick(const QPoint& pos)
{
    if (m_edit || m_choice) {
        // The callback may itself close the editors (ending the editing, say).
        if (m_validate && !m_validate()) {
            if (m_edit)
                m_edit->setFocus();
            else if (m_choice)
                m_choice->setFocus();
            return;
        }
        commitEditor();
    }

    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return;
    const int row = indexOfTopLevelItem(item);
    // The column is found from the x position through the header, so it follows scrolling.
    const int column = header()->logicalIndexAt(pos.x());
    if (row < 0 || column < 0)
        return;

    if (m_state.cells.isButton(row, column)) {
        // Without a button callback the cell text stays as it is.
        if (m_button)
            setItemText(row, column, m_button(row, column));
        return;
    }
    if (m_state.cells.isCheck(row, column)) {
        if (m_check)
            m_check(row, column);
        else
            setItemText(row, column, itemText(row, column) == kChecked ? QString() : kChecked);
        return;
    }
    const bool choice = m_state.cells.isChoice(row, column);
    if (!choice && !m_state.cells.isEditable(row, column))
        return;
    // Any open editor is closed before the width check, so a click on a very narrow cell closes
    // the old editor without opening a new one.
    destroyEditors();
    if (columnWidth(column) < 20)
        return;
    m_editRow = row;
    m_editColumn = column;
    selectRow(row);
    if (choice)
        openChoiceBox(row, column);
    else
        openEditBox(row, column);
    // The editor takes the keyboard; Tab must not lead back into the list.
    setFocusPolicy(Qt::ClickFocus);
}

void CListCtrlExt::openChoiceBox(int row, int column)
{
    const QRect cell = cellRect(row, column);
    auto* box = new QComboBox(viewport());
    box->setFont(font());
    box->addItems(ParseChoices(m_state.cells.choicesText(row, column)));
    // A cell text that matches no choice exactly, case included, leaves no entry selected, and
    // editorText then gives empty.
    box->setCurrentIndex(
        box->findText(itemText(row, column), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The closed box covers the cell from 2 pixels above it; the open list is about
    // 100 pixels high.
    box->setGeometry(cell.left(), cell.top() - 2, cell.width(), cell.height() + 4);
    // At least one entry shows: a 17-pixel row height gives 100 / 17 = 5 visible entries.
    box->setMaxVisibleItems(std::max(1, 100 / std::max(1, rowHeight())));
    box->show();
    m_choice = box;
}

void CListCtrlExt::openEditBox(int row, int column)
{
    auto* edit = new QLineEdit(viewport());
    edit->setFrame(true);
    edit->setFont(font());
    edit->setText(itemText(row, column));
    edit->setGeometry(cellRect(row, column));
    edit->show();
    edit->setFocus();
    m_edit = edit;
}

// --- sorting ------------------------------------------------------------------------------

int CListCtrlExt::compareRows(int row1, int row2) const
{
    // Uses the sort column as clickColumn left it, comparing the two rows' texts in that column.
    const int column = m_sort.column();
    return m_sort.compareTexts(itemText(row1, column), itemText(row2, column));
}

void CListCtrlExt::sort(int column, const CListSort::Compare& compare)
{
    // isSorting reports true while the comparison runs.
    m_sorting = true;
    // A negative result from clickColumn stops the sort without touching the rows.
    if (m_sort.clickColumn(column) < 0) {
        m_sorting = false;
        return;
    }
    // The order is worked out before any item moves, so a comparison still sees every row at its
    // old number.
    QList<int> order = CListSort::order(
        rowCount(), compare ? compare : [this](int a, int b) { return compareRows(a, b); });

    QTreeWidgetItem* current = currentItem();
    // The current and selected items are noted before the items are taken out, so they can be
    // restored afterwards.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A comparison that added or removed rows leaves an order that no longer fits.
    if (order.size() != rowCount()) {
        order.resize(rowCount());
        std::iota(order.begin(), order.end(), 0);
    }
    QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(items.size());
    // order[i] is the old row that ends up at position i: an order of {2, 0, 1} puts old row 2
    // first.
    for (int from : order)
        sorted.append(items[from]);
    invisibleRootItem()->addChildren(sorted);
    m_state.cells.rowsReordered(order);
    if (m_editRow >= 0) {
        // The edited row's new position is where its old number sits in the order: with {2, 0, 1},
        // old row 0 becomes row 1, and the open editor is moved over the cell.
        m_editRow = static_cast<int>(order.indexOf(m_editRow));
        const QRect cell = cellRect(m_editRow, m_editColumn);
        if (m_edit)
            m_edit->setGeometry(cell);
        if (m_choice)
            m_choice->setGeometry(cell.left(), cell.top() - 2, cell.width(), cell.height() + 4);
    }
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    m_sorting = false;
    if (!selected.isEmpty())
        scrollToItem(selected.first());
}

// --- drawing ------------------------------------------------------------------------------

CListRow CListCtrlExt::rowAt(int row) const
{
    CListRow r;
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return r;
    for (int c = 0; c < columnCount(); ++c)
        r.texts.append(item->text(c));
    const QVariant image = item->data(0, kImageRole);
    // A role that was never set counts as no image, -1.
    r.image = image.isValid() ? image.toInt() : -1;
    const QVariant state = item->data(0, kStateImageRole);
    r.stateImage = state.isValid() ? state.toInt() : -1;
    r.cut = item->data(0, kCutRole).toBool();
    return r;
}

void CListCtrlExt::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // Without whole-row selection the tree draws its rows itself, and the list's own colours and
    // cell kinds are not used.
    if (!m_wholeRow) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    const int row = index.row();
    QList<CListRowPainter::Place> places;
    for (int c = 0; c < columnCount(); ++c) {
        // Hidden columns get no place, so the painter covers only visible columns at their
        // viewport positions.
        if (!isColumnHidden(c))
            places.append({c, header()->sectionViewportPosition(c), columnWidth(c)});
    }
    const QTreeWidgetItem* item = topLevelItem(row);
    CListRowPainter::RowState state;
    state.number = row;
    // The selection shows only while the list has the focus, unless it is set to show always; the
    // focus frame needs the focus.
    state.selected = item && item->isSelected() && (hasFocus() || m_showSelectionAlways);
    state.focusFrame = item && item == currentItem() && hasFocus();
    // save and restore keep the font change from reaching rows drawn later.
    painter->save();
    painter->setFont(font());
    CListRowPainter(*painter, m_state)
        .paint(rowAt(row), state, places, option.rect.top(), option.rect.height());
    painter->restore();
}

// --- printing -----------------------------------------------------------------------------

CListContents CListCtrlExt::contents() const
{
    CListContents copy = m_state;
    // Column widths are read from the header at this moment, not taken from the widths given when
    // the columns were inserted.
    for (int c = 0; c < copy.columns.size(); ++c)
        copy.columns[c].width = columnWidth(c);
    for (int r = 0; r < rowCount(); ++r)
        copy.rows.append(rowAt(r));
    copy.rowHeight = rowHeight();
    return copy;
}

bool CListCtrlExt::printTo(QPagedPaintDevice& device, const QFont& font, const QDateTime& at) const
{
    // The job works on a copy, so the printout stays fixed even if the list changes after this
    // point.
    const CListContents snapshot = contents();
    CListPrintJob job(snapshot, font);
    job.setTitle(m_printTitle);
    job.setSubtitle(m_printSubtitle);
    job.setPrintedAt(at);
    return job.print(device);
}

bool CListCtrlExt::printToPdf(const QString& path, const CListPrintSettings& settings) const
{
    QPdfWriter writer(path);
    // Resolution and page layout come only from the settings, so no dialog is shown.
    writer.setResolution(settings.resolution);
    writer.setPageLayout(settings.pageLayout);
    writer.setTitle(m_printTitle);
    writer.setCreator(QStringLiteral("Gridwarden"));
    return printTo(writer, settings.font, settings.printedAt);
}

bool CListCtrlExt::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_printTitle);
    // Prompts set in m_prompts replace the dialogs, so print can run without an operator.
    const auto choosePrinter = m_prompts.choosePrinter ? m_prompts.choosePrinter : askPrinter;
    if (!choosePrinter(printer, this))
        return false;
    // The start font is the system's general font, or the application font when that has no
    // family.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.family().isEmpty())
        font = QApplication::font();
    const auto chooseFont = m_prompts.chooseFont ? m_prompts.chooseFont : askFont;
    if (!chooseFont(font, this))
        return false;
    printer.setDocName(m_printTitle);
    // No time is passed, so the printed-at time stays an invalid QDateTime.
    return printTo(printer, font);
}
