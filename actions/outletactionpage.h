#pragma once

#include "actions/actionpage.h"

#include <QList>

#include <array>
#include <functional>
#include <optional>

class CListCtrlExt;
class OutletConfiguration;

// The text an outlet entry shows: "Turn On in 5 Minutes", "Turn Off When Battery < 25%",
// "No Action".
QString outletEntryText(const OutletEntry& entry);

// "Outlet Control": one row per shown outlet, the actions on the event's set and
// cleared sides in two button columns. Outlets of one control group get the same
// action.
class COutletActionPage : public CActionPage {
    Q_OBJECT
public:
    // The editor: the outlet's title and entry in, the chosen entry out (none: Cancel).
    using Editor =
        std::function<std::optional<OutletEntry>(const QString& title, const OutletEntry& entry)>;

    COutletActionPage(ActionPageOwner& owner, const OutletConfiguration& outlets, QWidget* parent);

    CListCtrlExt* grid() const { return m_grid; }
    // The outlet index shown in each row.
    const QList<int>& rowMap() const { return m_rowMap; }
    void setEditor(Editor editor) { m_editor = std::move(editor); }

    void InitControls() override;
    void EnableDetails(bool on) override;
    // Asks for both sides; the entries shown so far belong to the last event asked for.
    void Request(int event) override;
    // One side's reply. The page opens for changes once both sides of the event are in,
    // since a save sends both.
    void LoadOutletReply(int side, const OutletReply& reply);
    // Sends the set side (1132), then the cleared side (1135); nothing until both sides
    // of the event have arrived.
    void Save(int event) override;
    // A click on a button cell: the cell's new text.
    QString OnButton(int row, int column);

private:
    struct Side {
        int event = -1;
        QList<OutletEntry> entries;
    };
    int rowOf(int outlet) const;
    // Both sides of one event are in.
    bool complete() const;
    QByteArray entryList(int side, bool& any) const;

    const OutletConfiguration& m_config;
    CListCtrlExt* m_grid = nullptr;
    QList<int> m_rowMap;
    QList<int> m_groups;
    std::array<std::optional<Side>, 2> m_sides; // set side, cleared side
    Editor m_editor;
};
