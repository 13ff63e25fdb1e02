#pragma once

#include "console/abouttext.h"

#include <QDialog>

// The About box (resource 100): product, version, the UPS type, the driver and how the
// console reaches the engine.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 100;
    static constexpr int kIconId = 1120;
    static constexpr int kProductId = 1121;
    static constexpr int kVersionId = 1122;
    static constexpr int kDetailsId = 1123;

    explicit CAboutDlg(const AboutFacts& facts, QWidget* parent = nullptr);

    // Shows the box modally; it is gone when this returns.
    static void showAbout(const AboutFacts& facts, QWidget* parent);

    // The application icon the console's windows carry.
    static QIcon applicationIcon();
};
