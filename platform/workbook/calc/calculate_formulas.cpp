/*
 * Calculates a workbook's formulas and stores each result under its sheet and cell key. Calculator
 * turns formulas into nodes, links each node to the formulas its references cover, copies the
 * columns that long references read, and evaluates the nodes in dependency order. It is also the
 * evaluator's source of cells: stored values come from the workbook or the column cache, formula
 * cells from the results of earlier nodes. A formula that cannot be computed gets no value, and
 * neither does one whose evaluation reads it. The workbook must not change during the run, since
 * cached cells point into it.
 */
#include <algorithm>
#include <functional>

#include "platform/workbook/calc/column_cache.h"
#include "platform/workbook/calc/evaluator.h"
#include "platform/workbook/calc/expression.h"
#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook {

// The binary search needs a sheet's entries in ascending key order; CalculateFormulas appends them
// in the order the nodes were collected and does not sort. A left-over formula is found too, with
// an empty result, so nullptr means that no formula is recorded at that cell.
const FormulaResult* FormulaResults::Find(size_t sheet, int row, int column) const {
  if (sheet >= bySheet_.size()) return nullptr;
  const auto& results = bySheet_[sheet];
  const uint64_t key = CellKey(row, column);
  auto it = std::lower_bound(results.begin(), results.end(), key,
                             [](const auto& entry, uint64_t k) { return entry.first < k; });
  return it != results.end() && it->first == key ? &it->second : nullptr;
}

namespace calc {
namespace {

// Stands for "no formula here" in NodeAt and "not visited yet" in DependencyOrder, so it must not
// be a real node index.
constexpr uint32_t kNone = UINT32_MAX;
// The 33rd nested name is refused, the same limit as the evaluator's, which also ends names that
// refer to themselves.
constexpr int kMaxNameDepth = 32;

// One formula cell. Other code refers to a node by its index in nodes_, and Evaluate moves it out
// of Pending once.
struct Node {
  int sheet;
  int row;
  int column;
  const Formula* formula;
  std::shared_ptr<const Expr> expr;  // nullptr when the formula cannot be read here
  enum class State : uint8_t { Pending, Done, Circular, LeftOver } state = State::Pending;
  Scalar result;
  // Indexes into nodes_, sorted and free of duplicates once Link is done.
  std::vector<uint32_t> dependsOn;
};

class Calculator : public CellSource {
 public:
  // The evaluator receives this object before the later members exist, which works because its
  // constructor only keeps the reference.
  explicit Calculator(const Workbook& book) : book_(book), evaluator_(book, *this), shapes_(book) {}

  // The order matters: Link needs every node in place to find dependencies, and it marks the
  // columns that Fill then copies. Evaluation reads both.
  void Run() {
    Collect();
    Link();
    columns_.Fill(book_);
    for (const std::vector<uint32_t>& group : DependencyOrder()) Evaluate(group);
  }

  // A cell outside the workbook's sheets or limits reads as blank instead of failing.
  CellRead Read(int sheet, int row, int column) override {
    if (sheet < 0 || size_t(sheet) >= book_.SheetCount() || !book_.limits().Holds(row, column))
      return CellRead{};
    return FromView(sheet, row, column, book_.Sheet(size_t(sheet)).ViewCell(row, column));
  }

  void ForEachIn(const Area& area, FunctionRef<void(int row, int column, const CellRead&)> visit) override {
    if (area.sheet < 0 || size_t(area.sheet) >= book_.SheetCount()) return;
    // FromCache returns false before its first visit, so falling back to the sheet cannot visit a
    // cell twice.
    if (area.range.rows() > ColumnCache::kTallRows && FromCache(area, visit)) return;
    book_.Sheet(size_t(area.sheet)).ForEachViewIn(area.range, [&](int row, int column, const CellView& view) {
      visit(row, column, FromView(area.sheet, row, column, view));
    });
  }

  // Only stored numbers go to number; a formula's numeric result arrives through other, so callers
  // must handle numbers there as well.
  void ForEachValueIn(const Area& area, FunctionRef<void(double)> number,
                      FunctionRef<void(int row, int column, const CellRead&)> other) override {
    if (area.sheet < 0 || size_t(area.sheet) >= book_.SheetCount()) return;
    if (area.range.rows() > ColumnCache::kTallRows && FromCache(area, other, &number)) return;
    book_.Sheet(size_t(area.sheet))
        .ForEachValueIn(
            area.range, [&](int, int, double v) { number(v); },
            [&](int row, int column, const CellView& view) {
              other(row, column, FromView(area.sheet, row, column, view));
            });
  }

 private:
  // Reads `area` from the copied columns, when they are all there; numbers go to `*number`
  // when given.
  bool FromCache(const Area& area, FunctionRef<void(int row, int column, const CellRead&)> visit,
                 const FunctionRef<void(double)>* number = nullptr) {
    const CellRange& r = area.range;
    std::vector<const std::vector<ColumnCache::Entry>*> columns;
    for (int c = r.firstColumn; c <= r.lastColumn; ++c) {
      const auto* column = columns_.Column(area.sheet, c);
      // A single uncopied column sends the whole area back to the sheet.
      if (!column) return false;
      columns.push_back(column);
    }
    // The copied columns of one sheet have equal length, up to its last used row, so the first one
    // bounds them all; rows below hold nothing to visit.
    int last = std::min(r.lastRow, int(columns[0]->size()));
    for (int row = r.firstRow; row <= last; ++row) {
      for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnCache::Entry& e = (*columns[i])[size_t(row - 1)];
        if (e.kind == CellView::Kind::Blank) continue;
        if (number && e.kind == CellView::Kind::Number) {
          (*number)(e.number);
          continue;
        }
        int column = r.firstColumn + int(i);
        CellRead read;
        switch (e.kind) {
          case CellView::Kind::Number:
            read.type = CellRead::Type::Number;
            read.number = e.number;
            break;
          case CellView::Kind::Text:
            read.type = CellRead::Type::Text;
            read.text = e.text;
            break;
          case CellView::Kind::Boolean:
            read.type = CellRead::Type::Boolean;
            read.boolean = e.boolean;
            break;
          case CellView::Kind::Error:
            read.type = CellRead::Type::Error;
            read.error = e.error;
            break;
          // Only formulas are left. Their value is looked up among the nodes now, because the copy
          // was made before any of them was calculated.
          default:
            read = FormulaRead(area.sheet, row, column);
        }
        visit(row, column, read);
      }
    }
    return true;
  }

  // Every formula, sheet by sheet in row then column order, read into a tree.
  void Collect() {
    byColumn_.resize(book_.SheetCount());
    size_t count = 0;
    for (size_t s = 0; s < book_.SheetCount(); ++s)
      book_.Sheet(s).ForEachFormula([&](int, int, const Formula&) { ++count; });
    nodes_.reserve(count);
    for (size_t s = 0; s < book_.SheetCount(); ++s) {
      book_.Sheet(s).ForEachFormula([&](int row, int column, const Formula& f) {
        // Columns are added as formulas turn up. Rows arrive in ascending order, so each list is
        // sorted by row, which the binary searches in NodeAt and AddDependencies need.
        if (byColumn_[s].size() < size_t(column)) byColumn_[s].resize(size_t(column));
        Node node{int(s), row, column, &f, nullptr, Node::State::Pending, {}, {}};
        // A formula that cannot be read still becomes a node, so that formulas reading it find it
        // and are left over too.
        try {
          node.expr = shapes_.Compile(f.text, int(s), row, column);
        } catch (const NotComputable&) {
        }
        byColumn_[s][size_t(column - 1)].emplace_back(row, uint32_t(nodes_.size()));
        nodes_.push_back(std::move(node));
      });
    }
  }

  uint32_t NodeAt(int sheet, int row, int column) const {
    const auto& columns = byColumn_[size_t(sheet)];
    if (column < 1 || size_t(column) > columns.size()) return kNone;
    const auto& list = columns[size_t(column - 1)];
    auto it = std::lower_bound(list.begin(), list.end(), row,
                               [](const std::pair<int, uint32_t>& e, int r) { return e.first < r; });
    return it != list.end() && it->first == row ? it->second : kNone;
  }

  // The formulas each formula reads: those inside its references and its names' references.
  void Link() {
    for (Node& node : nodes_) {
      if (!node.expr) continue;
      try {
        AddDependencies(*node.expr, node, 0);
      } catch (const NotComputable&) {
        node.expr.reset();  // a name that cannot be read or refers to itself
      }
      // Overlapping references add a formula more than once: A1:A3 and A2:A5 both bring A2 and A3.
      // Evaluate's search for a self-reference needs the sorted order.
      std::sort(node.dependsOn.begin(), node.dependsOn.end());
      node.dependsOn.erase(std::unique(node.dependsOn.begin(), node.dependsOn.end()), node.dependsOn.end());
    }
  }

  // Collects dependencies from the tree without evaluating it, so both branches of an IF count,
  // whichever is taken later. Only names raise nameDepth; nested arguments do not.
  void AddDependencies(const Expr& e, Node& node, int nameDepth) {
    if (e.kind == ExprKind::Reference) {
      // A negative sheet means the sheet of the formula that is being linked, also for a reference
      // inside a name.
      int sheet = e.sheet < 0 ? node.sheet : e.sheet;
      const CellRange r = AreaAt(e, node.row, node.column);
      if (r.rows() > ColumnCache::kTallRows) columns_.Want(sheet, r.firstColumn, r.lastColumn);
      const auto& columns = byColumn_[size_t(sheet)];
      const int last = std::min(r.lastColumn, int(columns.size()));
      for (int c = std::max(r.firstColumn, 1); c <= last; ++c) {
        const auto& list = columns[size_t(c - 1)];
        // Starts at the first formula at or below the area's top row, so a reference to a whole
        // column costs only as much as the formulas inside it.
        auto it = std::lower_bound(list.begin(), list.end(), r.firstRow,
                                   [](const std::pair<int, uint32_t>& x, int row) { return x.first < row; });
        for (; it != list.end() && it->first <= r.lastRow; ++it) node.dependsOn.push_back(it->second);
      }
      return;
    }
    if (e.kind == ExprKind::Name) {
      if (nameDepth >= kMaxNameDepth) throw NotComputable{};
      AddDependencies(evaluator_.NameExpr(e.name), node, nameDepth + 1);
      return;
    }
    for (const Expr& arg : e.args) AddDependencies(arg, node, nameDepth);
  }

  // Groups of formulas, each after every formula it reads: single formulas, and the members
  // of circular references together (Tarjan's strongly connected components, without
  // recursion so that long chains of formulas cannot exhaust the stack).
  std::vector<std::vector<uint32_t>> DependencyOrder() {
    // If node 0 is =B1 and node 1 is B1 holding =2+3, the walk enters 0, then 1, closes 1 first
    // and gives {1}, {0}. If B1 holds =A1 instead, low[1] drops to 0, node 1 stays on the stack,
    // and closing node 0 gives the single group {1, 0}.
    std::vector<std::vector<uint32_t>> groups;
    const uint32_t n = uint32_t(nodes_.size());
    std::vector<uint32_t> index(n, kNone), low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<uint32_t> stack;
    struct Frame {
      uint32_t node;
      size_t next;
    };
    std::vector<Frame> frames;
    uint32_t counter = 0;
    for (uint32_t start = 0; start < n; ++start) {
      if (index[start] != kNone) continue;
      frames.push_back({start, 0});
      index[start] = low[start] = counter++;
      stack.push_back(start);
      onStack[start] = true;
      while (!frames.empty()) {
        // Pushing to frames can move its elements and leave f dangling, so nothing uses f after a
        // push, and f.node is copied before the pop.
        Frame& f = frames.back();
        const auto& deps = nodes_[f.node].dependsOn;
        if (f.next < deps.size()) {
          uint32_t d = deps[f.next++];
          if (index[d] == kNone) {
            index[d] = low[d] = counter++;
            stack.push_back(d);
            onStack[d] = true;
            frames.push_back({d, 0});
          } else if (onStack[d]) {
            low[f.node] = std::min(low[f.node], index[d]);
          }
          continue;
        }
        uint32_t v = f.node;
        frames.pop_back();
        // Whatever the finished node can reach, the node that led to it can reach too.
        if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[v]);
        // A low below its own index means that v is in a circle with an earlier node still open;
        // it waits on the stack until that node closes the group.
        if (low[v] != index[v]) continue;
        std::vector<uint32_t> group;
        uint32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          group.push_back(w);
        } while (w != v);
        groups.push_back(std::move(group));
      }
    }
    return groups;
  }

  void Evaluate(const std::vector<uint32_t>& group) {
    Node& first = nodes_[group[0]];
    // A group of one is circular only when the formula reads its own cell.
    bool circular = group.size() > 1 ||
                    std::binary_search(first.dependsOn.begin(), first.dependsOn.end(), group[0]);
    if (circular) {
      // Without iteration Excel leaves the members of a circular reference at 0.
      for (uint32_t i : group) {
        nodes_[i].state = Node::State::Circular;
        nodes_[i].result = 0.0;
      }
      return;
    }
    if (!first.expr) {
      first.state = Node::State::LeftOver;
      return;
    }
    try {
      first.result = evaluator_.Result(*first.expr, Place{first.sheet, first.row, first.column});
      first.state = Node::State::Done;
    } catch (const NotComputable&) {
      first.state = Node::State::LeftOver;
    }
  }

  CellRead FromView(int sheet, int row, int column, const CellView& view) {
    CellRead r;
    switch (view.kind) {
      case CellView::Kind::Blank: break;
      case CellView::Kind::Number:
        r.type = CellRead::Type::Number;
        r.number = view.number;
        break;
      case CellView::Kind::Boolean:
        r.type = CellRead::Type::Boolean;
        r.boolean = view.boolean;
        break;
      case CellView::Kind::Error:
        r.type = CellRead::Type::Error;
        r.error = view.error;
        break;
      case CellView::Kind::Text:
        r.type = CellRead::Type::Text;
        r.text = view.text;
        break;
      case CellView::Kind::Formula: return FormulaRead(sheet, row, column);
    }
    return r;
  }

  // A node still Pending throws as well. That covers formulas reached only during evaluation, such
  // as those between the ends of a computed range, which Link could not see and the order does not
  // guarantee.
  CellRead FormulaRead(int sheet, int row, int column) const {
    uint32_t i = NodeAt(sheet, row, column);
    if (i == kNone) throw NotComputable{};
    const Node& node = nodes_[i];
    // The order makes every formula read here done, but for those left to the opening
    // program, whose readers are left too.
    if (node.state != Node::State::Done && node.state != Node::State::Circular) throw NotComputable{};
    return ResultRead(node.result);
  }

  // The case numbers are the positions of Scalar's alternatives. Text is handed out as a pointer
  // into the node, valid because nodes_ does not grow during evaluation and results are moved out
  // only afterwards.
  static CellRead ResultRead(const Scalar& v) {
    CellRead r;
    switch (v.index()) {
      case 1:
        r.type = CellRead::Type::Number;
        r.number = std::get<double>(v);
        break;
      case 2:
        r.type = CellRead::Type::Text;
        r.text = &std::get<std::string>(v);
        break;
      case 3:
        r.type = CellRead::Type::Boolean;
        r.boolean = std::get<bool>(v);
        break;
      case 4:
        r.type = CellRead::Type::Error;
        r.error = std::get<CellError>(v);
        break;
      default: break;
    }
    return r;
  }

 public:
  // Hands out each formula's result in sheet, row, column order; monostate for those left
  // to the opening program.
  void TakeResults(const std::function<void(int sheet, int row, int column, FormulaResult&&)>& take) {
    // Moves the results away, so this can run once, after all evaluation.
    for (Node& node : nodes_) {
      bool known = node.state == Node::State::Done || node.state == Node::State::Circular;
      take(node.sheet, node.row, node.column, known ? std::move(node.result) : FormulaResult{});
    }
  }

 private:
  const Workbook& book_;
  Evaluator evaluator_;
  FormulaShapes shapes_;
  ColumnCache columns_;
  std::vector<Node> nodes_;
  // By sheet and column - 1: (row, node) in row order.
  std::vector<std::vector<std::vector<std::pair<int, uint32_t>>>> byColumn_;
};

}  // namespace
}  // namespace calc

FormulaResults CalculateFormulas(const Workbook& book) {
  calc::Calculator calculator(book);
  calculator.Run();
  FormulaResults out;
  out.bySheet_.resize(book.SheetCount());
  calculator.TakeResults([&](int sheet, int row, int column, FormulaResult&& result) {
    // Formulas in a circle count as calculated, with their 0.
    if (std::holds_alternative<std::monostate>(result)) ++out.leftOver_;
    else ++out.calculated_;
    out.bySheet_[size_t(sheet)].emplace_back(CellKey(row, column), std::move(result));
  });
  return out;
}

}  // namespace kq::workbook
