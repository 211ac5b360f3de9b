#pragma once

#include <QHeaderView>

// A table header whose labels are cut short with an ellipsis where a section is too narrow for
// them; the platform's header would cut them off at both ends.
class ElidingHeader : public QHeaderView {
public:
  using QHeaderView::QHeaderView;

protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
