/*
 * Builds an empty root widget that only keeps the store pointer.
 */
#include "ui/NyroRootView.h"

NyroRootView::NyroRootView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store) {}
