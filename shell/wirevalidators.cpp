/*
 * Builds the validators for sent texts; each call returns a new validator owned by the parent,
 * sharing one compiled pattern.
 */
#include "shell/wirevalidators.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace WireValidators {

QValidator* text(QObject* parent)
{
    static const QRegularExpression wireSafe(QStringLiteral("[^,|]*"));
    return new QRegularExpressionValidator(wireSafe, parent);
}

QValidator* digits(QObject* parent)
{
    static const QRegularExpression digitsOnly(QStringLiteral("[0-9]*"));
    return new QRegularExpressionValidator(digitsOnly, parent);
}

} // namespace WireValidators
