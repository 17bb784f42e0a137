// What most kinds of control share, and the one table that chooses the
// widget for a control.
#include "platform/ui/Chart.h"
#include "platform/ui/fltk/FltkWidgets.h"

namespace qmv::platform {

using namespace fltkui;

void FltkBinding::applyCaption() {
    widget().copy_label(stripAccelerators(control->caption()).c_str());
}

void FltkBinding::applyFont(Fl_Font face, int size, Fl_Color color) {
    Fl_Widget& w = widget();
    w.labelfont(face);
    w.labelsize(size);
    w.labelcolor(color);
}

void FltkBinding::applyColor(Fl_Color background) {
    widget().color(background);
}

void FltkBinding::applyVisible() {
    Fl_Widget& w = widget();
    if (control->visible()) {
        if (!w.visible()) w.show();
    } else if (w.visible()) {
        w.hide();
    }
}

namespace {

using Maker = FltkBinding* (*)(Control&);

template <class Model, class Widget>
FltkBinding* makeFor(Control& control) {
    return dynamic_cast<Model*>(&control) != nullptr ? new Widget() : nullptr;
}

FltkBinding* makeEdit(Control& control) {
    auto* edit = dynamic_cast<Edit*>(&control);
    if (edit == nullptr) return nullptr;
    if (edit->passwordChar != 0) return new FltkSecretEdit();
    if (edit->digitsOnly) return new FltkEdit<Fl_Int_Input>();
    return new FltkEdit<Fl_Input>();
}

// One row per kind of control; the first that takes the control makes its
// widget. Anything else shows as a panel.
constexpr Maker kMakers[] = {
    makeFor<TabSheet, FltkTabSheet>,
    makeFor<PageControl, FltkTabs>,
    makeFor<GroupBox, FltkGroupBox>,
    makeFor<Label, FltkLabel>,
    makeFor<CheckBox, FltkCheckBox>,
    makeFor<Button, FltkButton>,
    makeEdit,
    makeFor<ComboBox, FltkComboBox>,
    makeFor<StringGrid, FltkGrid>,
    makeFor<TrackBar, FltkTrackBar>,
    makeFor<Image, FltkImage>,
    makeFor<Shape, FltkShape>,
    makeFor<Chart, FltkChart>,
};

}  // namespace

FltkBinding* makeBinding(Control& control) {
    Fl_Group::current(nullptr);
    FltkBinding* binding = nullptr;
    for (Maker make : kMakers) {
        binding = make(control);
        if (binding != nullptr) break;
    }
    if (binding == nullptr) binding = new FltkPanel();
    Fl_Group::current(nullptr);
    return binding;
}

}  // namespace qmv::platform
