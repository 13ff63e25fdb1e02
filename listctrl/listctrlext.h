#pragma once

#include "listctrl/listcontents.h"
#include "listctrl/listsort.h"

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;

// Printer settings for a printout made without asking the operator.
struct CListPrintSettings {
    QPageLayout pageLayout{QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter};
    int resolution = 300; // dots per inch
    QFont font;           // its height (in pixels) sets the printout's scale
    QDateTime printedAt;  // the footers' time; now when not valid
};

// How print() asks the operator for a printer and a font. Each returns false when the
// operator cancels. Tests put answers here instead of showing dialogs.
struct CListPrintPrompts {
    std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
    std::function<bool(QFont& font, QWidget* parent)> chooseFont; // in: the start font
};

// The console's list: a report list that draws its rows itself (whole-row selection,
// heading rows, shaded columns, grid lines, check marks), edits chosen cells in place,
// sorts by a clicked heading and prints itself in parts and pages.
//
// Rows and columns count from 0; column 0 is the row's label.
class CListCtrlExt : public QTreeWidget {
    Q_OBJECT
public:
    using ValidationCallback = std::function<bool()>; // false refuses the edited value
    using CheckCallback = std::function<void(int row, int column)>;
    using ButtonCallback = std::function<QString(int row, int column)>; // the cell's new text

    explicit CListCtrlExt(QWidget* parent = nullptr);
    ~CListCtrlExt() override;

    // --- columns and rows -------------------------------------------------------------
    // alignment: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter. Returns the column.
    // A shown column is at least as wide as its heading needs (headingWidth), so no
    // heading is cut; a width of 0 hides the column.
    int insertColumn(int column, const QString& heading, int alignment = Qt::AlignLeft,
                     int width = 80);
    // What a heading needs to show whole: its text in the heading font and the margins.
    int headingWidth(const QString& heading) const;
    // The column takes whatever room the other columns leave, now and whenever the list's
    // width changes, never less than its heading needs; -1 for none.
    void setFillColumn(int column);
    int columnAlignment(int column) const;
    // Inserts a row with its label; a row beyond the end is appended. Returns the row.
    int insertItem(int row, const QString& label, int image = -1);
    // Inserts the rows (texts and images) before row in one go, in their order: much
    // faster than one insertItem after another for long lists.
    void insertRows(int row, const QList<CListRow>& rows);
    int rowCount() const { return topLevelItemCount(); }
    bool setItemText(int row, int column, const QString& text);
    QString itemText(int row, int column) const;
    bool setItemData(int row, quintptr data);
    quintptr itemData(int row) const;
    bool setItemImage(int row, int image);
    bool setItemStateImage(int row, int stateImage);
    bool setItemCut(int row, bool cut);
    void setSmallImages(const QList<QImage>& images);
    void setStateImages(const QList<QImage>& images);
    // Closes any open editor first.
    bool deleteRow(int row);
    void deleteAllItems();
    int selectedRow() const; // -1 when none
    void selectRow(int row);
    // The height of every row on screen.
    int rowHeight() const;
    QRect cellRect(int row, int column) const; // in viewport coordinates

    // --- look ---------------------------------------------------------------------------
    void setWholeRowSelection(bool on);
    bool wholeRowSelection() const { return m_wholeRow; }
    void setShadedRows(bool on);
    bool shadedRows() const { return m_state.look.shadedRows; }
    void setGridLines(bool on);
    bool gridLines() const { return m_state.look.gridLines; }
    // A box in every check cell, ticked or not, for lists whose cells the operator ticks.
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return m_state.look.checkBoxes; }
    void setShadeColour(const QColor& colour);
    QColor shadeColour() const { return m_state.look.shade; }
    void setTextColour(const QColor& colour);
    void setTextBackgroundColour(const QColor& colour);
    void setBackgroundColour(const QColor& colour);
    // Whether the selection shows while the list does not have the focus.
    void setShowSelectionAlways(bool on);
    void markHeadingRow(int row);
    void shadeColumn(int column);
    void unshadeColumn(int column);
    bool isShadedColumn(int column) const { return m_state.cells.isShadedColumn(column); }

    // --- cells and in-place editing ----------------------------------------------------
    void makeCellEditable(int row, int column);
    void makeButtonCell(int row, int column);
    // Every choice is followed by a line feed: "Yes\nNo\n".
    void makeChoiceCell(int row, int column, const QString& choices);
    void makeCheckCell(int row, int column, bool checked);
    bool isEditable(int row, int column) const { return m_state.cells.isEditable(row, column); }
    bool isButtonCell(int row, int column) const { return m_state.cells.isButton(row, column); }
    bool isCheckCell(int row, int column) const { return m_state.cells.isCheck(row, column); }
    bool isChoiceCell(int row, int column) const { return m_state.cells.isChoice(row, column); }
    bool isChecked(int row, int column) const;

    void setValidationCallback(ValidationCallback callback) { m_validate = std::move(callback); }
    void setCheckCallback(CheckCallback callback) { m_check = std::move(callback); }
    void setButtonCallback(ButtonCallback callback) { m_button = std::move(callback); }

    // The open editor's text (a drop-down list's selected entry), or empty.
    QString editorText() const;
    // Stores the open editor's text in its cell, without validation.
    void commitEditor();
    // Closes the editors and forgets the editable and choice cells.
    void endEditing();
    QLineEdit* editBox() const;
    QComboBox* choiceBox() const;
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }

    // --- sorting ------------------------------------------------------------------------
    void setSortable(bool on) { m_sortable = on; }
    bool sortable() const { return m_sortable; }
    void setFixedSortColumn(bool on) { m_sort.setFixedColumn(on); }
    void setSortColumn(int column, int direction = 1) { m_sort.setColumn(column, direction); }
    void setNumericSorting(bool on) { m_sort.setNumeric(on); }
    void addNumericColumn(int column) { m_sort.addNumericColumn(column); }
    int sortColumn() const { return m_sort.column(); }
    int sortDirection() const { return m_sort.direction(); }
    bool isSorting() const { return m_sorting; }
    // The comparison a heading click uses; the built-in one when empty. It gets the rows'
    // numbers from before the sort; their texts stay in place while it runs.
    void setHeadingCompare(CListSort::Compare compare) { m_headingCompare = std::move(compare); }
    // Sorts as a click on the column's heading does, with the given comparison or the
    // built-in one.
    void sort(int column, const CListSort::Compare& compare = {});
    int compareRows(int row1, int row2) const; // the built-in comparison

    // --- printing -----------------------------------------------------------------------
    void setPrintTitle(const QString& title) { m_printTitle = title; }
    void setPrintSubtitle(const QString& subtitle) { m_printSubtitle = subtitle; }
    QString printTitle() const { return m_printTitle; }
    QString printSubtitle() const { return m_printSubtitle; }
    void setPrintPrompts(CListPrintPrompts prompts) { m_prompts = std::move(prompts); }
    // Asks for a printer and a font, then prints. False when cancelled or failed.
    bool print();
    bool printTo(QPagedPaintDevice& device, const QFont& font, const QDateTime& at = {}) const;
    bool printToPdf(const QString& path, const CListPrintSettings& settings) const;

    // A copy of everything the list shows, as printing uses it.
    CListContents contents() const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillWidth();
    void handleClick(const QPoint& pos);
    void destroyEditors();
    void openChoiceBox(int row, int column);
    void openEditBox(int row, int column);
    CListRow rowAt(int row) const;
    void updateRowHeight();

    CListContents m_state; // look, cell sets and column formats; rows live in the items
    CListSort m_sort;
    CListSort::Compare m_headingCompare;
    bool m_wholeRow = true;
    bool m_sortable = true;
    bool m_sorting = false;
    bool m_showSelectionAlways = false;
    ValidationCallback m_validate;
    CheckCallback m_check;
    ButtonCallback m_button;
    QPointer<QLineEdit> m_edit;
    QPointer<QComboBox> m_choice;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_fillColumn = -1;
    QString m_printTitle;
    QString m_printSubtitle;
    CListPrintPrompts m_prompts;
};
