/*
 * Edits the shown range of one meter in the shared data model. The constructor fills two integer
 * edits from the meter's record. OK checks them and writes them back marked as received. Default
 * clears the received marks instead. OK and Default both close the dialog as accepted, so only
 * Cancel leaves the record untouched.
 */
#include "pages/minmaxdlg.h"

#include "enginelink/upsdatamodel.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_minmaxdlg.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

CMinMaxDlg::CMinMaxDlg(UpsDataModel& model, int meter, QWidget* parent)
    : QDialog(parent), m_model(model), m_meter(meter)
{
    Ui::CMinMaxDlg().setupUi(this);
    m_minimum = controlById<QLineEdit>(this, kMinimumId);
    m_maximum = controlById<QLineEdit>(this, kMaximumId);
    // The validator limits typing to the same 16-bit range that readBound checks again on OK.
    for (QLineEdit* edit : {m_minimum, m_maximum})
        edit->setValidator(new QIntValidator(kLowest, kHighest, edit));
    const MeterRecord& record = m_model.meters[size_t(m_meter)];
    // A bound the engine has not sent counts as 0. When both bounds come out equal, for instance
    // when neither was sent (0 and 0), the edits offer 0 to 100 rather than an empty range.
    int minimum = record.minimumReceived ? int(record.minimum) : 0;
    int maximum = record.maximumReceived ? int(record.maximum) : 0;
    if (minimum == maximum) {
        minimum = 0;
        maximum = 100;
    }
    m_minimum->setText(QString::number(minimum));
    m_maximum->setText(QString::number(maximum));
    TranslateWindow(this, true);
    connect(controlById<QPushButton>(this, kOkId), &QPushButton::clicked, this,
            &CMinMaxDlg::accept);
    connect(controlById<QPushButton>(this, kCancelId), &QPushButton::clicked, this,
            &CMinMaxDlg::reject);
    connect(controlById<QPushButton>(this, kDefaultId), &QPushButton::clicked, this,
            &CMinMaxDlg::useDefault);
}

std::optional<int> CMinMaxDlg::readBound(const QString& text)
{
    bool ok = false;
    // Spaces around the number are ignored: " 12 " gives 12, while "", "1.5" or 40000 give none.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < kLowest || value > kHighest)
        return std::nullopt;
    return value;
}

void CMinMaxDlg::accept()
{
    for (QLineEdit* edit : {m_minimum, m_maximum}) {
        // The minimum is checked before the maximum, so focus lands on the first edit that fails.
        if (!readBound(edit->text())) {
            GwMessageBox::show(Translate("Please enter an integer between -32768 and 32767."),
                               this);
            edit->setFocus();
            return;
        }
    }
    const int minimum = *readBound(m_minimum->text());
    const int maximum = *readBound(m_maximum->text());
    // Equal bounds are refused as well as reversed ones, so 50 and 50 are not accepted.
    if (maximum <= minimum) {
        GwMessageBox::show(Translate("The maximum value must be greater than the minimum value"),
                           this);
        m_maximum->setFocus();
        return;
    }
    MeterRecord& record = m_model.meters[size_t(m_meter)];
    record.minimum = minimum;
    record.maximum = maximum;
    record.minimumReceived = true;
    record.maximumReceived = true;
    QDialog::accept();
}

void CMinMaxDlg::useDefault()
{
    // The engine's default range comes with the next ranges of the meter.
    MeterRecord& record = m_model.meters[size_t(m_meter)];
    record.minimumReceived = false;
    record.maximumReceived = false;
    QDialog::accept();
}
