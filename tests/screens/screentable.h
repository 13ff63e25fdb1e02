#pragma once

// The console's windows as the screen checks make them: one row per dialog template of
// resources/dialogs (the build lists them), by its file name.
#include "dialogtemplates_includes.inc"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace gwtest {

struct Screen {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    QStringList elidedOnPurpose; // controls that cut their texts themselves
};

template <class Base, class Form> std::unique_ptr<QWidget> fromTemplate()
{
    auto window = std::make_unique<Base>();
    Form().setupUi(window.get());
    return window;
}

inline const QList<Screen>& screens()
{
    static const QList<Screen> all = {
#define GW_TEMPLATE(file, Base, Form) {#file, fromTemplate<Base, Ui::Form>, {}},
#include "dialogtemplates.inc"
#undef GW_TEMPLATE
    };
    return all;
}

} // namespace gwtest
