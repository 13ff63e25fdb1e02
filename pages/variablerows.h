#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the Variables page shows each variable: under five category headings, in
// variable order, with a blank row after each category that has variables.
struct VariableRows {
    static const QStringList& categories(); // "Input", "Output", "Battery", "Environment", "System"
    // The heading of each category's rows, in the same order ("Input Variables", ...).
    static const QStringList& headings();

    int rowCount = 0;
    QList<int> headingRow;  // per category, -1 when it has no variables
    QList<int> variableRow; // per variable, -1 when it is not shown

    // Variables whose category is none of the five are not shown; without any shown
    // variable the page has one blank row per variable.
    static VariableRows layOut(const QStringList& variableCategories);
};
