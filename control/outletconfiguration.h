#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

// One outlet of the UPS as the engine describes it.
struct OutletInfo {
    enum Protection { NotProtected = 0, Protected = 1, Hidden = 2 };
    static constexpr int kUnknownState = -1;

    QString identifier; // its number as text
    QString name;
    int protection = Protected;
    int controlGroup = 0;      // 0: not controllable; a shared group switches together
    int state = kUnknownState; // 0 off, 1 on, anything else unknown

    bool shown() const { return protection != Hidden; }
};

// The outlets of the UPS (315) and their states (1375).
class OutletConfiguration {
public:
    // Bounds for what an engine may claim; further outlets are not kept.
    static constexpr int kMaxOutlets = 64;

    int outputControllable = 1; // 0 no, 1 yes, others: yes without checks on turning on
    int rows = 0;
    int columns = 0;
    int fillAcross = 1;
    int outputState = 1; // 0 off, 1 on, others unknown
    QList<OutletInfo> outlets;

    // Replaces the configuration from the rest of a 315; rows or columns of 0 give four
    // default outlets in a 2 x 2 picture.
    void applyConfiguration(std::string_view rest);
    // Takes the states of a 1375: the output's, then one digit per outlet in list order.
    // Returns the indexes of the outlets whose state changed; empty bodies change nothing.
    QList<int> applyStates(std::string_view rest);

    // "Group %d" when another outlet shares the group, "Yes" for a group of its own, "No"
    // for none (the texts untranslated).
    QString controllableText(int outlet) const;
};

// The image of an outlet's row for a state: 1 on (0), 0 off (2), others unknown (3).
int outletStateImage(int state);
