// Menus: a main menu shown in the window's menu bar and a pop-up menu opened
// at the cursor. Top-level items are components of the form.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace qmv::platform {

class MenuItem : public Component {
  public:
    MenuItem(Component* owner, std::string name) : Component(owner, std::move(name), "TMenuItem") {}
    std::string caption;
    bool enabled = true;
    bool visible = true;
    std::function<void(MenuItem&)> onClick;
    void click() {
        if (enabled && onClick) onClick(*this);
    }
};

class Menu : public Component {
  public:
    Menu(Component* owner, std::string name, std::string className)
        : Component(owner, std::move(name), std::move(className)) {}
    std::vector<MenuItem*> items;
};

class MainMenu : public Menu {
  public:
    MainMenu(Component* owner, std::string name) : Menu(owner, std::move(name), "TMainMenu") {}
};

class PopupMenu : public Menu {
  public:
    PopupMenu(Component* owner, std::string name) : Menu(owner, std::move(name), "TPopupMenu") {}
    // Opens the menu at a screen position; the backend shows it and runs
    // the chosen item's handler.
    void popup(int x, int y);
    bool isOpen = false;
};

}  // namespace qmv::platform
