#pragma once

// Installs this layer's answers to what the context menus ask of core objects and of the diagram
// on screen (MenuObjectFacts), unless some are installed already. Each pane that shows object
// menus (the tree, the list, the history, the information pane with its process view) calls it
// when it is made.
void install_menu_facts();
