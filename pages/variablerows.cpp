/*
 * Places variables into list rows grouped under category headings, in a fixed category order that
 * headings() follows too.
 */
#include "pages/variablerows.h"

#include "shell/languagetable.h"

const QStringList& VariableRows::categories()
{
    static const QStringList names{QStringLiteral("Input"), QStringLiteral("Output"),
                                   QStringLiteral("Battery"), QStringLiteral("Environment"),
                                   QStringLiteral("System")};
    return names;
}

const QStringList& VariableRows::headings()
{
    static const QStringList names{QStringLiteral(GW_TEXT("Input Variables")),
                                   QStringLiteral(GW_TEXT("Output Variables")),
                                   QStringLiteral(GW_TEXT("Battery Variables")),
                                   QStringLiteral(GW_TEXT("Environment Variables")),
                                   QStringLiteral(GW_TEXT("System Variables"))};
    return names;
}

VariableRows VariableRows::layOut(const QStringList& variableCategories)
{
    VariableRows rows;
    rows.variableRow.fill(-1, variableCategories.size());
    int next = 0; // the row the next heading goes to
    // For example, categories Battery, Input, Battery put Input's heading at row 0 with variable 1
    // at row 1, and Battery's heading at row 3 with variables 0 and 2 at rows 4 and 5. That gives
    // headingRow {0,-1,3,-1,-1} and rowCount 6, and empty categories take no rows.
    for (const QString& category : categories()) {
        int row = next + 1;
        for (int j = 0; j < variableCategories.size(); ++j) {
            if (variableCategories[j] == category)
                rows.variableRow[j] = row++;
        }
        const bool shown = row > next + 1;
        rows.headingRow.append(shown ? next : -1);
        if (shown) {
            // rowCount ends just past the last variable, without the trailing blank row.
            rows.rowCount = row;
            next = row + 1; // one blank row after the category
        }
    }
    // When no variable matches any category, every variableRow stays -1 and rowCount falls back to
    // the number of variables.
    if (rows.rowCount == 0)
        rows.rowCount = int(variableCategories.size());
    return rows;
}
