/*
 * Stores a chart's data and pointer position, and reports each change to the form.
 */
#include "platform/ui/Chart.h"

namespace qmv::platform {

void Chart::setData(ChartData data) {
    data_ = std::move(data);
    changed(Property::State);
}

void Chart::clearData() {
    // Swapping with empty vectors frees the capacity that clear() would keep.
    ChartData none;
    data_.panels.swap(none.panels);
    data_.xTicks.swap(none.xTicks);
    data_.marks.swap(none.marks);
    changed(Property::State);
}

void Chart::setPointer(std::optional<double> x) {
    if (x == pointer_) return;
    pointer_ = x;
    changed(Property::State);
    if (onPointer) onPointer(*this);
}

}  // namespace qmv::platform
