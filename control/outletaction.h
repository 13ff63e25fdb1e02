#pragma once

#include <QString>

// What the outlet action editor holds and shows for one outlet and one event: the
// action ("+" on, "-" off, anything else none), after a delay of time (kind "S",
// seconds on the delay scale) or at a battery capacity (kind "%", a percentage).
class OutletActionState {
public:
    enum Choice { NoAction, TurnOn, TurnOff };

    OutletActionState(const QString& action, int delay, const QString& kind);

    void chooseAction(Choice choice);
    void chooseTimeDelay();     // radio 1294
    void chooseCapacityDelay(); // radio 1295
    void percentEdited(const QString& text);
    void stepPercent(int step);
    void stepDelay(int step);

    // What goes back on OK.
    QString action() const;
    int delay() const { return m_kind == 'S' ? m_seconds : m_percent; }
    QString kind() const { return QString(QLatin1Char(m_kind)); }

    // What the controls show.
    Choice choice() const { return m_choice; }
    QString sign() const { return m_choice == TurnOff ? QStringLiteral("<") : QStringLiteral(">"); }
    bool delayRadiosEnabled() const { return m_choice != NoAction; }
    bool timeChecked() const { return m_kind == 'S' && m_kindChosen; }
    bool capacityChecked() const { return m_kind == '%' && m_kindChosen; }
    bool timeControlsEnabled() const { return m_choice != NoAction && timeChecked(); }
    bool capacityControlsEnabled() const { return m_choice != NoAction && capacityChecked(); }
    QString percentText() const { return m_percentText; }
    QString readout() const { return m_readout; }
    int position() const { return m_position; }

private:
    void clampPercent(bool show);

    Choice m_choice = NoAction;
    char m_kind = 'S';
    bool m_kindChosen = false;
    int m_seconds = 1;
    int m_percent = 0;
    int m_position = 0;
    QString m_percentText = QStringLiteral("0");
    QString m_readout;
};
