/*
 * Keeps the tree of owned components: adopt takes ownership, lookups by name search direct
 * children only, and destruction runs backwards.
 */
#include "platform/ui/Component.h"

#include "platform/ui/Form.h"

namespace qmv::platform {

Component::Component(Component* owner, std::string name, std::string className)
    : owner_(owner), name_(std::move(name)), className_(std::move(className)) {}

Component::~Component() {
    // Destroy in reverse creation order, as owners free their components.
    while (!owned_.empty()) {
        // order_ holds the same components at the same positions, so both shrink together.
        owned_.pop_back();
        order_.pop_back();
    }
}

void Component::adopt(std::unique_ptr<Component> component) {
    order_.push_back(component.get());
    owned_.push_back(std::move(component));
}

Component* Component::findComponent(const std::string& name) const {
    for (Component* c : order_) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

Form* Component::form() {
    // Climbs the owner chain until an override answers; null at an ownerless end.
    return owner_ != nullptr ? owner_->form() : nullptr;
}

}  // namespace qmv::platform
