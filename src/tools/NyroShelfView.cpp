/*
 * Builds a bare widget that keeps the store pointer it is given.
 */
#include "tools/NyroShelfView.h"

NyroShelfView::NyroShelfView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store) {}
