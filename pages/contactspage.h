#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;

// The "Contacts" tab: who looks after the system, as the engine keeps it, in read-only
// fields an operator can select and copy from. Opening asks engines that know contacts
// for them; the fields fill when the reply arrives.
class CContactsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 230;
    // Name, telephone, mobile phone/beeper and e-mail of the primary, then the secondary.
    static constexpr std::array<int, 8> kFieldIds = {1279, 1280, 1281, 1282,
                                                     1283, 1284, 1285, 1286};

    explicit CContactsPage(QWidget* parent = nullptr);

    // A reply arrived: the eight details into the fields.
    void contactsChanged(const std::array<QString, 8>& contacts);

private:
    std::array<QLineEdit*, 8> m_fields{};
};
