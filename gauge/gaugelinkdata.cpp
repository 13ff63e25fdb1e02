/*
 * Resizes the gauge data block by copying values out, reallocating, then refilling row by row.
 */
#include "gauge/gaugelinkdata.h"

#include <algorithm>
#include <vector>

bool CGaugeLinkData::ResizeValues(int count)
{
    // Copy taken before AllocValues so old values survive it; a null buffer copies nothing.
    const std::vector<double> old(m_values, m_values + (m_values ? m_count : 0));
    if (!AllocValues(std::size_t(std::max(0, count))))
        return false;
    m_rows = short(count);
    m_columns = 1;
    for (int i = 0; i < count; ++i)
        m_values[i] = i < int(old.size()) ? old[std::size_t(i)] : 0.0;
    ClearLastDrawRect();
    return true;
}
