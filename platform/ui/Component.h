// The component model: a form owns its components in creation order; each
// has a Name and a class name, as the language files and the designs expect.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Types.h"

namespace qmv::platform {

class Form;

class Component {
  public:
    Component(Component* owner, std::string name, std::string className);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }
    const std::string& className() const { return className_; }
    Component* owner() const { return owner_; }

    // Owned components in creation order.
    const std::vector<Component*>& components() const { return order_; }
    Component* findComponent(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(findComponent(name));
    }

    // Creates a component owned by this one; it lives as long as its owner.
    template <class T, class... Args>
    T& make(Args&&... args) {
        auto owned = std::make_unique<T>(this, std::forward<Args>(args)...);
        T& ref = *owned;
        adopt(std::move(owned));
        return ref;
    }

    // The form this component belongs to (itself for a form).
    virtual Form* form();

  private:
    void adopt(std::unique_ptr<Component> component);

    Component* owner_;
    std::string name_;
    std::string className_;
    std::vector<std::unique_ptr<Component>> owned_;
    std::vector<Component*> order_;
};

}  // namespace qmv::platform
