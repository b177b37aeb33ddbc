#include "convert/block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "base/failure.h"

namespace debundle {
namespace {

// A block's code stream: codes of 9 to 12 bits, packed least significant
// bit first, with no clear code and no end code. The k-th code (from 1) is
// 9 bits wide up to k = 256, 10 bits up to 768, 11 up to 1792, then 12.
// Code k defines entry 255 + k: its string is that of code k followed by
// the first byte of the string of code k + 1. The block's word W ahead of
// the stream is the last entry defined, so the block holds W - 255 codes
// (one when W is below 256). Three bytes 0x20 are appended to the stream,
// so a stream shorter than its codes need reads them before it fails.
constexpr std::uint8_t kStreamFill = 0x20;
constexpr int kStreamFillCount = 3;
constexpr int kFirstEntry = 256;
constexpr int kFirstWidth = 9;
constexpr int kLastEntryLimit = 4096;
constexpr int kLoadPadding = 4;
// What a chain that loops leaves as its first value.
constexpr std::int16_t kNotAByte = 4096;

std::uint32_t load32(const std::uint8_t* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// Copies a string of `length` bytes that fits the buffer in whole 16-byte
// pieces, each read before it is written. The source lies before the
// target; it reaches the target only when the string ends with the byte it
// starts with (a code naming the entry the previous code began), and then
// only that last byte is patched. Pieces may run past the string's end:
// the buffer has room for it, and later strings overwrite what they leave.
void copyString(std::uint8_t* to, const std::uint8_t* from, int length) {
  std::uint8_t piece[16];
  int i = 0;
  do {
    std::memcpy(piece, from + i, 16);
    std::memcpy(to + i, piece, 16);
    i += 16;
  } while (i < length);
}

// Fills `length` bytes (at least one) with `byte` in whole 16-byte pieces,
// which may run past the string's end as copyString's do.
void fillString(std::uint8_t* to, std::uint8_t byte, int length) {
  const std::uint64_t bytes = byte * 0x0101010101010101u;
  int i = 0;
  do {
    std::memcpy(to + i, &bytes, 8);
    std::memcpy(to + i + 8, &bytes, 8);
    i += 16;
  } while (i < length);
}

}  // namespace

// Past the image a code's string is only counted: what matters is how many
// values the bounded walk emits and the first of them, which becomes a final
// byte. Each code also re-points the entry it defines, and a chain can run
// through entries this block has not redefined yet and loop (an entry named
// before it is defined, a loop left by earlier blocks), so a walk per code
// could take all 4,100 links each time. ChainMeter finds the chains of the
// block's remaining codes at a bounded cost. At time n (the code defining
// entry n), entries up to n have their new prefix, the fresh ones, and the
// others their old one, the stale ones.
//
// It goes code by code first. A chain of fresh entries never changes again
// in the block, so its measure is kept (settled) and extended by one for an
// entry that names it. A chain through stale entries changes only when its
// least stale entry is re-pointed, so the last few such chains walked are
// kept with their stale record lows (each stale entry smaller than all
// before it on the chain) and how deep each lies: while the time stays
// below the last of them a chain holds. When the time re-points that entry,
// the chain runs on from it along the chain of the code that re-points it,
// known by then: the code's own kept chain, which loops through the entry
// if it passed it too, or any other measure. A stale code that is one of a
// kept chain's lows takes the rest of that chain. Anything else is walked,
// within a budget for the block.
//
// Past the budget the remaining codes are measured together: over a span
// of times [lo, hi) only the entries in (lo, hi) change, so every other
// entry's link can be followed once and its chain contracted; the span is
// halved, each half contracts the entries that the other half fixes, and a
// short span walks its contracted chains time by time. Each level costs one
// pass over its entries: n log n in all for n codes.
//
// A chain that loops never reaches a byte, so the walk stops at its limit,
// having emitted 4,101 values; the value it leaves is an entry number, which
// fails wherever it is later stored as a byte. Which entry it is matters
// nowhere else, so a loop's first value is reported as kLoops.
class BlockDecoder::ChainMeter {
 public:
  static constexpr std::int32_t kLoops = -1;
  struct Chain {
    std::int32_t length;  // values the walk emits
    std::int32_t first;   // the byte it ends on, or kLoops
  };

  // Measures the chains of the codes that define entries begin to end - 1,
  // codes[n] defining entry n, and re-points those entries: prefixes holds
  // every entry's prefix before entry `begin` is defined, and after, the new
  // ones. `known(e)` gives the chain of an entry e below `begin` that the
  // block has fixed, or one of length 0. chain(n) is then the chain of the
  // code that defines entry n.
  template <class Known>
  void measure(std::span<std::int16_t> prefixes, std::span<const std::int16_t> codes, int begin,
               int end, Known known);
  const Chain& chain(int entry) const { return chains_[static_cast<std::size_t>(entry)]; }

 private:
  static constexpr Chain kLoop = {kChainLimit + 1, kLoops};
  static constexpr int kWalkBudget = 4 * kEntries;  // links walked per block

  static Chain extended(const Chain& chain) {
    return chain.first == kLoops ? chain : Chain{chain.length + 1, chain.first};
  }
  // A stale record low of a kept chain: the entry, and how many values the
  // chain emits before it.
  struct Low {
    std::int16_t entry;
    std::int16_t depth;
  };
  // A chain walked through stale entries, kept while it holds: the code it
  // starts at (-1 for none), its measure, and its lows, the least last.
  struct Kept {
    int start = -1;
    int least = kEntries;  // its last low, the entry whose re-pointing changes it
    Chain chain{};
    std::vector<Low> lows;
    bool passes(int entry) const { return least == entry; }
    void lowsChanged() { least = lows.empty() ? kEntries : lows.back().entry; }
  };
  static constexpr int kKeptChains = 4;
  static constexpr int kKeptLinks = 16;  // shorter walks are cheaper to repeat

  // The chain of `code` at time n, code by code, and the kept chains that
  // pass entry n brought up to date; false when the walk budget is spent.
  // `previous` is entry n - 1's chain if it is settled (length 0 if not),
  // and becomes entry n's.
  template <class Known>
  bool measureOne(std::span<const std::int16_t> prefixes, int begin, int n, int code, Known known,
                  Chain& previous);
  // The chain of `code` at time n, and the stale lows of its path where it
  // has any; kept chains that pass entry n are not yet up to date.
  template <class Known>
  bool measureCode(std::span<const std::int16_t> prefixes, int begin, int n, int code, Known known,
                   Chain& previous, const std::vector<Low>*& lows);
  // A kept chain that passes entry n runs on from it along the chain of the
  // code that re-points it, whose measure and stale lows are given.
  void reroute(Kept& kept, const Chain& chain, const std::vector<Low>* lows);
  // Adds to a kept chain the lows below its own, `depth` deeper.
  void takeLows(Kept& kept, int depth, const std::vector<Low>& lows);
  Kept* keptFor(int code);
  // Whether `code` at time n starts the rest of a kept chain; its measure
  // and lows are then left as a walk leaves them.
  bool sharedLows(int n, int code);
  // Whether a fresh entry's chain is fixed, and then its measure.
  template <class Known>
  bool settled(int entry, int begin, Known known, Chain& chain);
  void settle(int entry, const Chain& chain);
  template <class Known>
  bool walk(std::span<const std::int16_t> prefixes, int begin, int n, int code, Known known);
  // The codes for entries begin to end - 1 all together.
  void measureTogether(std::span<const std::int16_t> prefixes, std::span<const std::int16_t> codes,
                       int begin, int end);

  // A contracted link: `length` links on, the chain stands at entry `to`;
  // `to` below 256 is the byte it ends on, kLoops that it loops.
  struct Edge {
    std::int16_t to;
    std::int16_t length;
  };
  static constexpr int kShortSpan = 16;
  static constexpr int kLevels = 10;  // 3,840 codes halved 8 times are short

  Edge* oldEdges(int level) { return &edges_[static_cast<std::size_t>(2 * level * kEntries)]; }
  Edge* newEdges(int level) {
    return &edges_[static_cast<std::size_t>((2 * level + 1) * kEntries)];
  }
  void solve(int level, int lo, int hi);
  void walkShortSpan(int level, int lo, int hi);
  // Follows `edge` on through the entries that `fixed` names, whose links
  // `edgeOf` gives, to an entry that is not fixed, a byte, or a loop.
  template <class Fixed, class EdgeOf>
  Edge through(Edge edge, Fixed fixed, EdgeOf edgeOf);
  template <class Fixed, class EdgeOf>
  Edge resolve(int entry, Fixed fixed, EdgeOf edgeOf);
  void newPass();

  std::vector<Edge> edges_ = std::vector<Edge>(2 * kLevels * kEntries);
  std::vector<Chain> chains_ = std::vector<Chain>(kEntries);
  // Contraction of one pass: resolved_[e] is valid when marks_[e] == done_.
  std::vector<Edge> resolved_ = std::vector<Edge>(kEntries);
  std::vector<std::uint32_t> marks_ = std::vector<std::uint32_t>(kEntries);
  std::vector<std::int16_t> stack_ = std::vector<std::int16_t>(kEntries);
  std::uint32_t done_ = 0;
  // Settled chains of this block's tail: valid where settledMarks_ holds
  // tail_. Lengths and first values stand apart, each read as it was
  // written, so that a read right after the write takes the stored value
  // at once.
  std::vector<std::int32_t> settledLengths_ = std::vector<std::int32_t>(kEntries);
  std::vector<std::int16_t> settledFirsts_ = std::vector<std::int16_t>(kEntries);
  std::vector<std::uint32_t> settledMarks_ = std::vector<std::uint32_t>(kEntries);
  std::uint32_t tail_ = 0;
  // The last chains walked through stale entries; a new one takes the slot
  // nextKept_, in turn.
  std::array<Kept, kKeptChains> kept_;
  int nextKept_ = 0;
  int nextChange_ = kEntries;  // the least of their last lows
  std::vector<Low> walkLows_;
  Chain walked_{};
  int walkedLinks_ = 0;
  int budget_ = 0;
};

void BlockDecoder::ChainMeter::newPass() {
  if (done_ >= 0xFFFFFFF0u) {
    std::fill(marks_.begin(), marks_.end(), 0);
    done_ = 0;
  }
  done_ += 2;
}

// Follows links from `entry`, fixed, through fixed entries to the first that
// is not, a byte, or a loop, and records the contraction of every entry on
// the way. An entry met again within one walk closes a loop.
template <class Fixed, class EdgeOf>
BlockDecoder::ChainMeter::Edge BlockDecoder::ChainMeter::resolve(int entry, Fixed fixed,
                                                                 EdgeOf edgeOf) {
  const std::uint32_t walking = done_ + 1;
  int top = 0;
  Edge rest;
  for (int at = entry;;) {
    marks_[static_cast<std::size_t>(at)] = walking;
    stack_[static_cast<std::size_t>(top++)] = static_cast<std::int16_t>(at);
    const int to = edgeOf(at).to;
    if (to < kFirstEntry || !fixed(to)) {
      rest = {static_cast<std::int16_t>(to), 0};
      break;
    }
    const std::uint32_t mark = marks_[static_cast<std::size_t>(to)];
    if (mark == done_) {
      rest = resolved_[static_cast<std::size_t>(to)];
      break;
    }
    if (mark == walking) {
      rest = {kLoops, 0};
      break;
    }
    at = to;
  }
  while (top > 0) {
    const auto at = static_cast<std::size_t>(stack_[static_cast<std::size_t>(--top)]);
    if (rest.to != kLoops) rest.length = static_cast<std::int16_t>(rest.length + edgeOf(at).length);
    resolved_[at] = rest;
    marks_[at] = done_;
  }
  return rest;
}

template <class Fixed, class EdgeOf>
BlockDecoder::ChainMeter::Edge BlockDecoder::ChainMeter::through(Edge edge, Fixed fixed,
                                                                 EdgeOf edgeOf) {
  if (edge.to < kFirstEntry || !fixed(edge.to)) return edge;
  const auto to = static_cast<std::size_t>(edge.to);
  const Edge rest = marks_[to] == done_ ? resolved_[to] : resolve(edge.to, fixed, edgeOf);
  if (rest.to == kLoops) return rest;
  return {rest.to, static_cast<std::int16_t>(edge.length + rest.length)};
}

void BlockDecoder::ChainMeter::measureTogether(std::span<const std::int16_t> prefixes,
                                               std::span<const std::int16_t> codes, int begin,
                                               int end) {
  // Entries before begin keep their new prefix and those from end on their
  // old one for all the remaining times.
  newPass();
  const auto fixed = [begin, end](int entry) { return entry < begin || entry >= end; };
  const auto link = [&prefixes](int entry) {
    return Edge{prefixes[static_cast<std::size_t>(entry)], 1};
  };
  Edge* const olds = oldEdges(0);
  Edge* const news = newEdges(0);
  for (int entry = begin; entry < end; ++entry) {
    const auto e = static_cast<std::size_t>(entry);
    olds[e] = through(link(entry), fixed, link);
    news[e] = through(Edge{codes[e], 1}, fixed, link);
  }
  solve(0, begin, end);
}

template <class Known>
void BlockDecoder::ChainMeter::measure(std::span<std::int16_t> prefixes,
                                       std::span<const std::int16_t> codes, int begin, int end,
                                       Known known) {
  if (++tail_ == 0) {
    std::fill(settledMarks_.begin(), settledMarks_.end(), 0);
    tail_ = 1;
  }
  for (Kept& kept : kept_) {
    kept.start = -1;
    kept.least = kEntries;
  }
  nextChange_ = kEntries;
  budget_ = kWalkBudget;
  Chain previous{0, 0};
  for (int n = begin; n < end; ++n) {
    const auto entry = static_cast<std::size_t>(n);
    const std::int16_t old = prefixes[entry];
    const int code = codes[entry];
    prefixes[entry] = codes[entry];
    if (!measureOne(prefixes, begin, n, code, known, previous)) {
      prefixes[entry] = old;
      measureTogether(prefixes, codes, n, end);
      for (int rest = n; rest < end; ++rest) {
        prefixes[static_cast<std::size_t>(rest)] = codes[static_cast<std::size_t>(rest)];
      }
      return;
    }
  }
}

template <class Known>
bool BlockDecoder::ChainMeter::settled(int entry, int begin, Known known, Chain& chain) {
  const auto e = static_cast<std::size_t>(entry);
  if (settledMarks_[e] != tail_) {
    if (entry >= begin) return false;
    const Chain fixed = known(entry);
    if (fixed.length == 0) return false;
    settle(entry, fixed);
  }
  chain = {settledLengths_[e], settledFirsts_[e]};
  return true;
}

void BlockDecoder::ChainMeter::settle(int entry, const Chain& chain) {
  const auto e = static_cast<std::size_t>(entry);
  settledLengths_[e] = chain.length;
  settledFirsts_[e] = chain.first;
  settledMarks_[e] = tail_;
}

BlockDecoder::ChainMeter::Kept* BlockDecoder::ChainMeter::keptFor(int code) {
  for (Kept& kept : kept_) {
    if (kept.start == code) return &kept;
  }
  return nullptr;
}

// A kept chain passes entry n only if n is its least stale entry, the last
// of its lows.
template <class Known>
bool BlockDecoder::ChainMeter::measureOne(std::span<const std::int16_t> prefixes, int begin, int n,
                                          int code, Known known, Chain& previous) {
  const std::vector<Low>* lows = nullptr;
  if (!measureCode(prefixes, begin, n, code, known, previous, lows)) return false;
  // A walk through stale entries long enough to matter is kept.
  const bool keep = lows == &walkLows_ && walkedLinks_ >= kKeptLinks;
  if (n == nextChange_ || keep) {
    const Chain& chain = chains_[static_cast<std::size_t>(n)];
    for (Kept& kept : kept_) {
      if (kept.passes(n)) reroute(kept, chain, lows);
    }
    // In the place of the oldest.
    if (keep) {
      Kept& kept = kept_[static_cast<std::size_t>(nextKept_)];
      nextKept_ = (nextKept_ + 1) % kKeptChains;
      kept.start = code;
      kept.chain = walked_;
      std::swap(kept.lows, walkLows_);
      kept.lowsChanged();
    }
    nextChange_ = kEntries;
    for (const Kept& kept : kept_) nextChange_ = std::min(nextChange_, kept.least);
  }
  return true;
}

template <class Known>
bool BlockDecoder::ChainMeter::measureCode(std::span<const std::int16_t> prefixes, int begin, int n,
                                           int code, Known known, Chain& previous,
                                           const std::vector<Low>*& lows) {
  Chain result;
  bool fixed = true;  // whether entry n's chain is settled now
  if (code < kFirstEntry) {
    result = {1, static_cast<std::int16_t>(code)};
  } else if (code == n) {  // the entry names itself
    result = kLoop;
  } else if (code == n - 1 && previous.length > 0) {
    // As a run goes on: taken as it was just settled, not read back.
    result = previous;
  } else if (code < n && settled(code, begin, known, result)) {
  } else if (Kept* const named = keptFor(code); named != nullptr) {
    if (named->passes(n)) {
      // The code's chain reaches entry n, which now names the code: a loop.
      named->lows.pop_back();
      named->lowsChanged();
      named->chain = kLoop;
    }
    result = named->chain;
    lows = &named->lows;
    fixed = false;
  } else if (code > n && sharedLows(n, code)) {
    result = walked_;
    lows = &walkLows_;
    fixed = false;
  } else {
    if (!walk(prefixes, begin, n, code, known)) return false;
    result = walked_;
    if (!walkLows_.empty()) {
      lows = &walkLows_;
      fixed = false;
    }
  }
  chains_[static_cast<std::size_t>(n)] = result;
  previous = fixed ? extended(result) : Chain{0, 0};
  if (fixed) settle(n, previous);
  return true;
}

// A stale code that is a low of a kept chain starts the rest of that chain,
// and its lows are the chain's from it on: it is below everything before it
// there. If the kept chain passes entry n, the code's chain reaches n, which
// now names the code: a loop. Copying the lows costs the budget as walking
// them would, but takes far less time.
bool BlockDecoder::ChainMeter::sharedLows(int n, int code) {
  for (const Kept& kept : kept_) {
    if (kept.start < 0) continue;
    const auto at = std::partition_point(kept.lows.begin(), kept.lows.end(),
                                         [code](const Low& low) { return low.entry > code; });
    if (at == kept.lows.end() || at->entry != code) continue;
    budget_ -= static_cast<int>(kept.lows.end() - at);
    if (budget_ < 0) return false;
    const int depth = at->depth;
    walkLows_.clear();
    for (auto low = at; low != kept.lows.end(); ++low) {
      walkLows_.push_back({low->entry, static_cast<std::int16_t>(low->depth - depth)});
    }
    if (kept.passes(n)) {
      walkLows_.pop_back();
      walked_ = kLoop;
    } else {
      walked_ =
          kept.chain.first == kLoops ? kLoop : Chain{kept.chain.length - depth, kept.chain.first};
    }
    walkedLinks_ = kKeptLinks;
    return true;
  }
  return false;
}

// The chain passes entry n at the depth of its last low, and from n on takes
// entry n's new chain: the code's chain one value longer, whose stale lows
// lie one deeper than the code's own. Those below every stale entry the
// chain has before n become its lows too.
inline void BlockDecoder::ChainMeter::reroute(Kept& kept, const Chain& chain,
                                              const std::vector<Low>* lows) {
  const int depth = kept.lows.back().depth;
  kept.lows.pop_back();
  kept.lowsChanged();
  kept.chain = chain.first == kLoops ? kLoop : Chain{depth + chain.length + 1, chain.first};
  if (lows != nullptr && !lows->empty() && lows->back().entry < kept.least) {
    takeLows(kept, depth + 1, *lows);
  }
}

void BlockDecoder::ChainMeter::takeLows(Kept& kept, int depth, const std::vector<Low>& lows) {
  // Lows fall along the chain, so those below the kept chain's are the last.
  const int least = kept.least;
  auto below = std::partition_point(lows.begin(), lows.end(),
                                    [least](const Low& low) { return low.entry >= least; });
  budget_ -= static_cast<int>(lows.end() - below);
  for (; below != lows.end(); ++below) {
    kept.lows.push_back({below->entry, static_cast<std::int16_t>(depth + below->depth)});
  }
  kept.lowsChanged();
}

// Walks the chain of `code` at time n to a byte, a settled entry, or an
// entry met before. A walk that meets no stale entry settles every entry on
// it; one that does becomes the kept chain.
template <class Known>
bool BlockDecoder::ChainMeter::walk(std::span<const std::int16_t> prefixes, int begin, int n,
                                    int code, Known known) {
  newPass();
  walkLows_.clear();
  // Held here rather than in the members, which the stores of the walk
  // might alias: each link would read them back.
  const std::uint32_t done = done_;
  int budget = budget_;
  int top = 0;
  Chain end;
  for (int at = code;;) {
    if (at < kFirstEntry) {
      end = {1, static_cast<std::int16_t>(at)};
      break;
    }
    const auto e = static_cast<std::size_t>(at);
    if (at <= n && settled(at, begin, known, end)) break;
    if (marks_[e] == done) {
      end = kLoop;
      break;
    }
    if (--budget < 0) {
      budget_ = budget;
      return false;
    }
    marks_[e] = done;
    stack_[static_cast<std::size_t>(top++)] = static_cast<std::int16_t>(at);
    if (at > n && (walkLows_.empty() || at < walkLows_.back().entry)) {
      walkLows_.push_back({static_cast<std::int16_t>(at), static_cast<std::int16_t>(top - 1)});
    }
    at = prefixes[e];
  }
  budget_ = budget;
  walked_ = end.first == kLoops ? kLoop : Chain{end.length + top, end.first};
  walkedLinks_ = top;
  if (walkLows_.empty()) {
    for (int i = top - 1; i >= 0; --i) {
      end = extended(end);
      settle(stack_[static_cast<std::size_t>(i)], end);
    }
  }
  return true;
}

// Times lo to hi - 1, with the links of entries lo to hi - 1 contracted at
// `level`: entry e has its old link before time e and its new one from it.
void BlockDecoder::ChainMeter::solve(int level, int lo, int hi) {
  if (hi - lo <= kShortSpan) {
    walkShortSpan(level, lo, hi);
    return;
  }
  const int mid = lo + (hi - lo) / 2;
  const Edge* const olds = oldEdges(level);
  const Edge* const news = newEdges(level);
  Edge* const childOlds = oldEdges(level + 1);
  Edge* const childNews = newEdges(level + 1);
  const auto contract = [&](int from, int to, auto fixed, auto edgeOf) {
    newPass();
    for (int entry = from; entry < to; ++entry) {
      const auto e = static_cast<std::size_t>(entry);
      childOlds[e] = through(olds[e], fixed, edgeOf);
      childNews[e] = through(news[e], fixed, edgeOf);
    }
  };
  // Before mid, entries mid to hi - 1 still have their old links.
  contract(
      lo, mid, [mid, hi](int entry) { return entry >= mid && entry < hi; },
      [olds](int entry) { return olds[entry]; });
  solve(level + 1, lo, mid);
  // From mid on, entries lo to mid - 1 have their new links.
  contract(
      mid, hi, [lo, mid](int entry) { return entry >= lo && entry < mid; },
      [news](int entry) { return news[entry]; });
  solve(level + 1, mid, hi);
}

// At time n the chain starts with entry n's new link and takes each entry's
// link as it stands then; a chain that meets an entry twice loops.
void BlockDecoder::ChainMeter::walkShortSpan(int level, int lo, int hi) {
  const Edge* const olds = oldEdges(level);
  const Edge* const news = newEdges(level);
  for (int time = lo; time < hi; ++time) {
    newPass();
    marks_[static_cast<std::size_t>(time)] = done_;
    Edge edge = news[time];
    std::int32_t length = 0;
    for (;;) {
      length += edge.length;
      if (edge.to < kFirstEntry) break;
      const auto to = static_cast<std::size_t>(edge.to);
      if (marks_[to] == done_) {
        edge.to = kLoops;
        break;
      }
      marks_[to] = done_;
      edge = edge.to <= time ? news[to] : olds[to];
    }
    chains_[static_cast<std::size_t>(time)] = edge.to == kLoops ? kLoop : Chain{length, edge.to};
  }
}

BlockDecoder::BlockDecoder(const PowerTable& powers) : powers_(powers) {}
BlockDecoder::~BlockDecoder() = default;

void BlockDecoder::startConversion() {
  singleBytes_ = false;
  for (int entry = 0; entry < kEntries; ++entry) {
    const bool single = entry < kFirstEntry;
    const auto own = static_cast<std::int16_t>(single ? entry : 0);
    prefix_[static_cast<std::size_t>(entry)] = own;
    final_[static_cast<std::size_t>(entry)] = own;
    rows_[static_cast<std::size_t>(entry)] = {static_cast<std::uint16_t>(single ? entry : 0),
                                              static_cast<std::uint16_t>(single ? 1 : 0)};
    if (single) buffer_[entry] = static_cast<std::uint8_t>(entry);
  }
  std::fill(buffer_.begin() + kOutputStart, buffer_.end(), 0);
  output_ = zeros(kImageSize);
}

// The plain walk for codes whose string does not stand in the buffer (codes
// above the next entry, chains through entries left by earlier blocks): the
// chain is pushed last byte first, at most kChainLimit deep, then emitted in
// order. A value that is not a byte fails where it would be stored. Returns
// the string's first value. Walks start within the image, so together they
// emit at most the image and one string more.
std::int16_t BlockDecoder::walkChain(int code, std::int32_t& count) {
  int x = code;
  int depth = 0;
  while (x >= kFirstEntry && depth < kChainLimit) {
    chain_[static_cast<std::size_t>(depth++)] = final_[static_cast<std::size_t>(x)];
    x = prefix_[static_cast<std::size_t>(x)];
  }
  chain_[static_cast<std::size_t>(depth)] = prefix_[static_cast<std::size_t>(x)];
  std::uint8_t* const out = buffer_.data() + kOutputStart;
  for (int i = depth; i >= 0; --i, ++count) {
    if (count >= kImageSize) continue;
    const int value = chain_[static_cast<std::size_t>(i)];
    if (value > 255) fail(FailureCode::IllegalFunctionCall);
    out[count] = static_cast<std::uint8_t>(value);
  }
  return static_cast<std::int16_t>(x);
}

const ByteBuffer& BlockDecoder::decodeBlock(std::int16_t lastEntry, const ByteBuffer& stream) {
  // Past entry 4095 codes would need 13 bits, which the format never has.
  if (lastEntry >= kLastEntryLimit) fail(FailureCode::IllegalFunctionCall);
  // The stream and its three fill bytes must fit one buffer.
  if (stream.size() > ByteBuffer::kMaxSize - kStreamFillCount) {
    fail(FailureCode::IllegalFunctionCall);
  }
  const int streamSize = stream.size() + kStreamFillCount;
  std::copy(stream.bytes().begin(), stream.bytes().end(), stream_.begin());
  std::fill_n(stream_.begin() + stream.size(), kStreamFillCount, kStreamFill);
  // Codes are read as whole 32-bit words: the bytes after the fill are zero.
  std::fill_n(stream_.begin() + streamSize, kLoadPadding, 0);

  // The codes come in runs of one width: a run ends where the next entry
  // number reaches 2^width. Within a run, the codes that begin more than
  // two bytes before the stream's end cannot fail to be read; only the
  // rest are checked. Once the image is full the remaining codes are only
  // read, and counted together at the end.
  const int end = kFirstEntry + (lastEntry >= kFirstEntry ? lastEntry - (kFirstEntry - 1) : 1);
  const int safeBits = 8 * (streamSize - 2);
  Cursor cursor{kFirstEntry, 0, 0, 0};
  int tail = end;
  for (int width = kFirstWidth; cursor.next < end; ++width) {
    const int runEnd = std::min<int>(end, powers_[static_cast<std::size_t>(width)]);
    const int safeCodes =
        cursor.bitPosition >= safeBits ? 0 : (safeBits - cursor.bitPosition + width - 1) / width;
    const int safeEnd = std::min(runEnd, cursor.next + safeCodes);
    const auto mask = static_cast<std::uint32_t>(powers_[static_cast<std::size_t>(width)] - 1);
    if (cursor.count < kImageSize) {
      if (singleBytes_) {
        decodeWidth<false, true>(width, safeEnd, streamSize, cursor);
      } else {
        decodeWidth<false, false>(width, safeEnd, streamSize, cursor);
      }
      decodeWidth<true, false>(width, runEnd, streamSize, cursor);
      if (cursor.count >= kImageSize) tail = cursor.next;
    }
    readCodes<false>(width, mask, safeEnd, streamSize, cursor);
    readCodes<true>(width, mask, runEnd, streamSize, cursor);
  }
  // Strings of about one byte each: mostly single bytes, likely so in the
  // next block too.
  singleBytes_ = 4 * cursor.count < 5 * (tail - kFirstEntry);
  if (tail < end) countTail(tail, cursor);
  // The last entry's provisional final byte, kept for the blocks after.
  final_[static_cast<std::size_t>(cursor.next - 1)] = cursor.first;
  lastCount_ = cursor.count;
  std::copy_n(buffer_.begin() + kOutputStart, std::min(cursor.count, kImageSize),
              output_.bytes().begin());
  return output_;
}

// Completes the previous entry with its final byte, the first of the string
// just decoded, and makes the code the new entry's prefix.
inline void BlockDecoder::linkEntry(int next, int code, std::int16_t first) {
  final_[static_cast<std::size_t>(next - 1)] = first;
  prefix_[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(code);
}

namespace {

// The code of `width` bits at bitPosition; kChecked fails where the plain
// reading would run past the stream: two bytes are always read, a third
// only when the code reaches into it.
template <bool kChecked>
int readCode(const std::uint8_t* stream, int bitPosition, int width, std::uint32_t mask,
             int streamSize) {
  const int byte = bitPosition >> 3;
  const int bit = bitPosition & 7;
  if (kChecked && (byte + 1 >= streamSize || (bit + width > 16 && byte + 2 >= streamSize))) {
    fail(FailureCode::IllegalFunctionCall);
  }
  return static_cast<int>((load32(stream + byte) >> bit) & mask);
}

}  // namespace

// The width as a constant makes the mask one too, and leaves the loop a
// register more for what changes from code to code.
template <bool kChecked, bool kSingleBytes>
void BlockDecoder::decodeWidth(int width, int end, int streamSize, Cursor& cursor) {
  switch (width) {
    case 9:
      return decodeCodes<kChecked, kSingleBytes, 9>(end, streamSize, cursor);
    case 10:
      return decodeCodes<kChecked, kSingleBytes, 10>(end, streamSize, cursor);
    case 11:
      return decodeCodes<kChecked, kSingleBytes, 11>(end, streamSize, cursor);
    default:
      return decodeCodes<kChecked, kSingleBytes, 12>(end, streamSize, cursor);
  }
}

template <bool kChecked, bool kSingleBytes, int kWidth>
void BlockDecoder::decodeCodes(int end, int streamSize, Cursor& cursor) {
  constexpr std::uint32_t kMask = (1u << kWidth) - 1;
  int bitPosition = cursor.bitPosition;
  std::int32_t count = cursor.count;
  std::int16_t first = cursor.first;
  std::uint8_t* const buffer = buffer_.data();
  int next = cursor.next;
  for (; next < end && count < kImageSize; ++next) {
    const int code = readCode<kChecked>(stream_.data(), bitPosition, kWidth, kMask, streamSize);
    bitPosition += kWidth;
    if (kSingleBytes && code < kFirstEntry) {
      // Written as one byte, where a string is copied as whole pieces; the
      // new entry is that byte and the next string's first, a run of two
      // if they are alike.
      const std::int32_t start = kOutputStart + count;
      buffer[start] = static_cast<std::uint8_t>(code);
      rows_[static_cast<std::size_t>(next)] = {static_cast<std::uint16_t>(start), 2 | kRunFlag};
      first = static_cast<std::int16_t>(code);
      linkEntry(next, code, first);
      ++count;
      continue;
    }

    const auto codeIndex = static_cast<std::size_t>(code);
    const int stored = rows_[codeIndex].length;
    const std::int32_t length = stored & ~kRunFlag;
    if (code < next && length > 0) {
      const std::int32_t start = kOutputStart + count;
      bool run = length == 1;
      if (code == next - 1 && (stored & kRunFlag) != 0) {
        // The previous string, a run, and its own first byte: the run goes
        // on, and is filled in rather than copied from the bytes just
        // written.
        fillString(buffer + start, static_cast<std::uint8_t>(first),
                   std::min(length, kImageSize - count));
        run = true;
      } else {
        const std::int32_t from = rows_[codeIndex].start;
        first = buffer[from];
        if (count + length <= kImageSize) {
          copyString(buffer + start, buffer + from, length);
          // A code naming the entry the previous code began ends with the
          // byte it starts with.
          if (code == next - 1) buffer[start + length - 1] = static_cast<std::uint8_t>(first);
        } else {
          // Only the part up to the image's end is kept, which never
          // reaches the patched last byte.
          copyString(buffer + start, buffer + from, kImageSize - count);
        }
      }
      // The new entry's last byte is the next string's first, which will
      // stand right after this string.
      rows_[static_cast<std::size_t>(next)] = {
          static_cast<std::uint16_t>(start),
          static_cast<std::uint16_t>((length + 1) | (run ? kRunFlag : 0))};
      count += length;
      linkEntry(next, code, first);
    } else {
      // The walk may follow the new entry's prefix, and pass the previous
      // entry, whose final byte is still the provisional one: its own first.
      linkEntry(next, code, first);
      first = walkChain(code, count);
      rows_[static_cast<std::size_t>(next)].length = 0;
      final_[static_cast<std::size_t>(next - 1)] = first;
    }
  }
  cursor = {next, bitPosition, count, first};
}

template <bool kChecked>
void BlockDecoder::readCodes(int width, std::uint32_t mask, int end, int streamSize,
                             Cursor& cursor) {
  int bitPosition = cursor.bitPosition;
  for (int next = cursor.next; next < end; ++next, bitPosition += width) {
    tailCodes_[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(
        readCode<kChecked>(stream_.data(), bitPosition, width, mask, streamSize));
  }
  cursor.next = std::max(cursor.next, end);
  cursor.bitPosition = bitPosition;
}

// Nothing past the image is stored, so a failure there could only come from
// reading, which readCodes has done: what is left is each code's count and
// first value, and the links, as the plain walk leaves them.
void BlockDecoder::countTail(int begin, Cursor& cursor) {
  if (!meter_) meter_ = std::make_unique<ChainMeter>();
  // Entries whose strings stand in the buffer have fixed chains.
  meter_->measure(prefix_, tailCodes_, begin, cursor.next, [this](int entry) {
    const Row& row = rows_[static_cast<std::size_t>(entry)];
    const int length = row.length & ~kRunFlag;
    return ChainMeter::Chain{length, buffer_[length > 0 ? row.start : 0]};
  });
  std::int16_t first = cursor.first;
  for (int next = begin; next < cursor.next; ++next) {
    const ChainMeter::Chain& chain = meter_->chain(next);
    // A loop leaves an entry number where a byte belongs; any value above
    // 255 fails alike wherever a later block stores it.
    first = chain.first == ChainMeter::kLoops ? kNotAByte : chain.first;
    final_[static_cast<std::size_t>(next - 1)] = first;
    cursor.count += chain.length;
  }
  cursor.first = first;
}

}  // namespace debundle
