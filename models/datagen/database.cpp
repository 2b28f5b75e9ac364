#include "models/datagen/database.h"

#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

#include "services/stop_signals.h"

namespace models::datagen {

namespace {

// Integer draws from a seed. In the updated data base every draw is the
// base draw moved by a growth rate of -10% .. +15% from a second stream, so
// that both data bases share their pattern of zeros.
class Draws {
 public:
  Draws(std::uint64_t seed, bool updated) : base_(seed), growth_(seed ^ 0x9e3779b97f4a7c15ULL), updated_(updated) {}
  long v(long lo, long hi) {
    const long x = lo + long(base_() % std::uint64_t(hi - lo + 1));
    const long g = long(growth_() % 26) - 10;
    return updated_ ? std::lround(double(x) * double(100 + g) / 100.0) : x;
  }

 private:
  std::mt19937_64 base_, growth_;
  bool updated_;
};

// v * pct / 100 rounded: a tax or a share as a whole number.
double part(double v, long pct) { return double(std::lround(v * double(pct) / 100.0)); }

// total split by weights into whole numbers; the last entry with a weight
// takes what rounding leaves.
std::vector<double> split(double total, const std::vector<long>& w) {
  std::vector<double> out(w.size(), 0.0);
  const long sum = std::accumulate(w.begin(), w.end(), 0L);
  if (sum == 0) {
    if (!out.empty()) out.back() = total;
    return out;
  }
  double given = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    out[i] = std::floor(total * double(w[i]) / double(sum));
    given += out[i];
    if (w[i] > 0) last = i;
  }
  out[last] += total - given;
  return out;
}

}  // namespace

Array::Array(std::vector<std::string> set_names, std::vector<int> extents)
    : sets(std::move(set_names)), dims(std::move(extents)) {
  std::size_t n = 1;
  for (int d : dims) n *= std::size_t(d);
  v.assign(n, 0.0);
}

double& Array::at(std::initializer_list<int> idx) {
  std::size_t pos = 0, stride = 1, k = 0;
  for (int i : idx) {
    if (k >= dims.size() || i < 0 || i >= dims[k]) throw std::out_of_range("array index");
    pos += std::size_t(i) * stride;
    stride *= std::size_t(dims[k++]);
  }
  return v[pos];
}

double Array::at(std::initializer_list<int> idx) const { return const_cast<Array*>(this)->at(idx); }

std::string check_sizes(const Sizes& z) {
  auto in = [](int v, int lo) { return v >= lo && v <= kMaxSize; };
  if (!in(z.regions, 1) || !in(z.traded, 1) || !in(z.cgds, 1) || !in(z.endowments, 1) || !in(z.margins, 1))
    return "E-Each size must lie between 1 and " + std::to_string(kMaxSize);
  if (z.margins > z.traded) return "E-More margin commodities than traded commodities";
  return "";
}

std::vector<std::string> set_elements(const Sizes& z, const std::string& set) {
  auto numbered = [](const char* stem, int n, int first = 1) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(stem + std::to_string(first + i));
    return v;
  };
  if (set == "REG") return numbered("reg", z.regions);
  if (set == "MARG_COMM") return z.margins == 1 ? std::vector<std::string>{"trans"} : numbered("trans", z.margins);
  if (set == "TRAD_COMM") {
    // Margin commodities come last among the traded commodities.
    auto v = numbered("comm", z.traded - z.margins);
    for (const auto& m : set_elements(z, "MARG_COMM")) v.push_back(m);
    return v;
  }
  if (set == "CGDS_COMM") return z.cgds == 1 ? std::vector<std::string>{"cgds"} : numbered("cgds", z.cgds);
  if (set == "ENDW_COMM") {
    // One endowment is "capital", always the last.
    static const char* const names[] = {"labour", "land", "natres"};
    std::vector<std::string> v;
    for (int i = 0; i + 1 < z.endowments; ++i) v.push_back(i < 3 ? names[i] : "endw" + std::to_string(i + 1));
    v.push_back("capital");
    return v;
  }
  return {};
}

DataBase make_database(const Sizes& z, std::uint64_t seed, bool updated) {
  DataBase db;
  for (const char* s : {"REG", "TRAD_COMM", "MARG_COMM", "CGDS_COMM", "ENDW_COMM"}) db.elements[s] = set_elements(z, s);
  Draws r(seed, updated);
  const int R = z.regions, T = z.traded, M = z.margins, K = z.cgds, E = z.endowments, P = T + K;
  const int m0 = T - M;  // position of the first margin commodity among the traded ones
  auto arr = [&](const char* h, std::vector<std::string> sets) -> Array& {
    std::vector<int> d;
    for (const auto& s : sets) {
      if (s == "PROD_COMM") d.push_back(P);
      else if (s == "NSAV_COMM") d.push_back(E + T + K);
      else d.push_back(int(db.elements.at(s).size()));
    }
    return db.arrays[h] = Array(std::move(sets), std::move(d));
  };
  const std::vector<std::string> CSD = {"TRAD_COMM", "REG", "REG"}, CR = {"TRAD_COMM", "REG"},
                                 CJR = {"TRAD_COMM", "PROD_COMM", "REG"}, EJR = {"ENDW_COMM", "PROD_COMM", "REG"};
  Array &VXMD = arr("VXMD", CSD), &VXWD = arr("VXWD", CSD), &VIWS = arr("VIWS", CSD), &VIMS = arr("VIMS", CSD);
  Array& VTWR = arr("VTWR", {"MARG_COMM", "TRAD_COMM", "REG", "REG"});
  Array& VST = arr("VST", {"MARG_COMM", "REG"});
  Array &VIFM = arr("VIFM", CJR), &VDFM = arr("VDFM", CJR), &VIFA = arr("VIFA", CJR), &VDFA = arr("VDFA", CJR);
  Array &VIPM = arr("VIPM", CR), &VDPM = arr("VDPM", CR), &VIGM = arr("VIGM", CR), &VDGM = arr("VDGM", CR);
  Array &VIPA = arr("VIPA", CR), &VDPA = arr("VDPA", CR), &VIGA = arr("VIGA", CR), &VDGA = arr("VDGA", CR);
  Array &EVFA = arr("EVFA", EJR), &VFM = arr("VFM", EJR);
  Array& EVOA = arr("EVOA", {"ENDW_COMM", "REG"});
  Array &SAVE = arr("SAVE", {"REG"}), &VKB = arr("VKB", {"REG"}), &VDEP = arr("VDEP", {"REG"});
  Array& VOM = arr("VOM", {"NSAV_COMM", "REG"});  // endowments, traded, capital goods
  // A stop asked for from outside is looked for at each turn of the outer
  // loops of the longer steps: the data base is then left unfinished, for
  // the caller to drop.
  auto stopped = [] { return services::stop_signal() != 0; };

  // Trade routes: market value at the exporter, export tax, margins, cif
  // value, tariff. No region trades with itself; a few routes carry nothing.
  for (int c = 0; c < T && !stopped(); ++c)
    for (int s = 0; s < R; ++s)
      for (int d = 0; d < R; ++d) {
        const long x = r.v(5, 60), none = r.v(0, 9), xtax = r.v(-5, 10), tariff = r.v(0, 15);
        std::vector<long> marg(static_cast<std::size_t>(M), 0L);
        for (auto& m : marg) m = r.v(2, 8);
        if (s == d || none == 0) continue;
        VXMD.at({c, s, d}) = double(x);
        VXWD.at({c, s, d}) = double(x) + part(double(x), xtax);
        double cif = VXWD.at({c, s, d});
        for (int m = 0; m < M; ++m) {
          VTWR.at({m, c, s, d}) = part(VXWD.at({c, s, d}), marg[std::size_t(m)]);
          cif += VTWR.at({m, c, s, d});
        }
        VIWS.at({c, s, d}) = cif;
        VIMS.at({c, s, d}) = cif + part(cif, tariff);
      }
  // Margin services supplied to international transport: the world's use
  // of each margin commodity shared among the regions.
  for (int m = 0; m < M; ++m) {
    double total = 0;
    for (int c = 0; c < T; ++c)
      for (int s = 0; s < R; ++s)
        for (int d = 0; d < R; ++d) total += VTWR.at({m, c, s, d});
    std::vector<long> w(static_cast<std::size_t>(R), 0L);
    for (auto& x : w) x = r.v(1, 10);
    const auto sh = split(total, w);
    for (int q = 0; q < R; ++q) VST.at({m, q}) = sh[std::size_t(q)];
  }
  // Imports of each commodity in each region go to firms, households and
  // the government (market clearing of imports).
  for (int c = 0; c < T && !stopped(); ++c)
    for (int d = 0; d < R; ++d) {
      double total = 0;
      for (int s = 0; s < R; ++s) total += VIMS.at({c, s, d});
      std::vector<long> w(static_cast<std::size_t>(P + 2), 0L);
      for (int j = 0; j < P; ++j) w[std::size_t(j)] = r.v(0, 5);
      w[std::size_t(P)] = r.v(1, 5);       // government
      w[std::size_t(P + 1)] = r.v(5, 15);  // households take the rest
      const auto sh = split(total, w);
      for (int j = 0; j < P; ++j) VIFM.at({c, j, d}) = sh[std::size_t(j)];
      VIGM.at({c, d}) = sh[std::size_t(P)];
      VIPM.at({c, d}) = sh[std::size_t(P + 1)];
    }
  // Domestic sales; capital goods are made of traded commodities only.
  for (int c = 0; c < T && !stopped(); ++c)
    for (int q = 0; q < R; ++q) {
      for (int j = 0; j < P; ++j) VDFM.at({c, j, q}) = double(j < T ? r.v(0, 20) : r.v(5, 40));
      VDPM.at({c, q}) = double(r.v(100, 300));
      VDGM.at({c, q}) = double(r.v(10, 60));
    }
  // Purchase taxes of firms: agents' values are market values plus tax.
  for (int c = 0; c < T && !stopped(); ++c)
    for (int j = 0; j < P; ++j)
      for (int q = 0; q < R; ++q) {
        VIFA.at({c, j, q}) = VIFM.at({c, j, q}) + part(VIFM.at({c, j, q}), r.v(-2, 10));
        VDFA.at({c, j, q}) = VDFM.at({c, j, q}) + part(VDFM.at({c, j, q}), r.v(-2, 10));
      }
  // Output of each sector at market prices from its sales, the output tax,
  // and the endowment payments that make costs equal the output value at
  // agents' prices. Where the inputs would leave too little for the
  // endowments, households buy more of the sector's output.
  for (int q = 0; q < R && !stopped(); ++q)
    for (int j = 0; j < P; ++j) {
      const long outtax = r.v(0, 8);
      std::vector<long> w(static_cast<std::size_t>(E), 0L);
      for (auto& x : w) x = r.v(0, 10);
      double inputs = 0;
      for (int c = 0; c < T; ++c) inputs += VIFA.at({c, j, q}) + VDFA.at({c, j, q});
      double vom = 0, voa = 0;
      if (j < T) {
        for (;;) {
          double vdm = VDPM.at({j, q}) + VDGM.at({j, q});
          for (int k = 0; k < P; ++k) vdm += VDFM.at({j, k, q});
          vom = vdm;
          for (int d = 0; d < R; ++d) vom += VXMD.at({j, q, d});
          if (j >= m0) vom += VST.at({j - m0, q});
          voa = vom - part(vom, outtax);
          if (voa - inputs >= 10.0 * E) break;
          VDPM.at({j, q}) += 10.0 * E - (voa - inputs) + 10.0;
        }
        const auto sh = split(voa - inputs, w);
        for (int i = 0; i < E; ++i) EVFA.at({i, j, q}) = sh[std::size_t(i)];
      } else {
        vom = voa = inputs;  // investment goods: no endowments, no output tax
      }
      VOM.at({E + j, q}) = vom;
      for (int i = 0; i < E; ++i) VFM.at({i, j, q}) = EVFA.at({i, j, q}) - part(EVFA.at({i, j, q}), r.v(0, 10));
    }
  // Household and government purchase taxes.
  for (int c = 0; c < T; ++c)
    for (int q = 0; q < R; ++q) {
      VIPA.at({c, q}) = VIPM.at({c, q}) + part(VIPM.at({c, q}), r.v(-2, 12));
      VDPA.at({c, q}) = VDPM.at({c, q}) + part(VDPM.at({c, q}), r.v(-2, 12));
      VIGA.at({c, q}) = VIGM.at({c, q}) + part(VIGM.at({c, q}), r.v(0, 5));
      VDGA.at({c, q}) = VDGM.at({c, q}) + part(VDGM.at({c, q}), r.v(0, 5));
    }
  // Endowment income: market value of endowment sales less an income tax.
  for (int i = 0; i < E; ++i)
    for (int q = 0; q < R; ++q) {
      double vom = 0;
      for (int j = 0; j < P; ++j) vom += VFM.at({i, j, q});
      VOM.at({i, q}) = vom;
      EVOA.at({i, q}) = vom - part(vom, r.v(0, 5));
    }
  // Depreciation, capital stock, and saving as what is left of income after
  // spending, so that each region's surplus is zero. One region at least
  // saves less than nothing: its depreciation exceeds what else it keeps.
  const long dsave = r.v(1, 20);
  std::vector<long> kbmult(static_cast<std::size_t>(R), 0L);
  for (int q = 0; q < R && !stopped(); ++q) {
    double reginv = 0;
    for (int k = 0; k < K; ++k) reginv += VOM.at({E + T + k, q});
    VDEP.at({q}) = part(reginv, r.v(20, 60));
    kbmult[std::size_t(q)] = r.v(8, 15);
    double income = -VDEP.at({q});
    for (int i = 0; i < E; ++i) income += EVOA.at({i, q});
    double taxes = 0;
    // Net taxes: output, endowment, purchase and trade taxes.
    for (int i = 0; i < E; ++i) taxes += VOM.at({i, q}) - EVOA.at({i, q});
    for (int j = 0; j < P; ++j) {
      double inputs = 0;
      for (int c = 0; c < T; ++c) inputs += VIFA.at({c, j, q}) + VDFA.at({c, j, q});
      double evfa = 0;
      for (int i = 0; i < E; ++i) {
        evfa += EVFA.at({i, j, q});
        taxes += EVFA.at({i, j, q}) - VFM.at({i, j, q});
      }
      taxes += VOM.at({E + j, q}) - (inputs + evfa);  // output tax: market less agents' value
      for (int c = 0; c < T; ++c)
        taxes += VIFA.at({c, j, q}) - VIFM.at({c, j, q}) + VDFA.at({c, j, q}) - VDFM.at({c, j, q});
    }
    double spend = 0;
    for (int c = 0; c < T; ++c) {
      taxes += VIPA.at({c, q}) - VIPM.at({c, q}) + VDPA.at({c, q}) - VDPM.at({c, q}) + VIGA.at({c, q}) -
               VIGM.at({c, q}) + VDGA.at({c, q}) - VDGM.at({c, q});
      spend += VIPA.at({c, q}) + VDPA.at({c, q}) + VIGA.at({c, q}) + VDGA.at({c, q});
      for (int s = 0; s < R; ++s)
        taxes += VXWD.at({c, q, s}) - VXMD.at({c, q, s}) + VIMS.at({c, s, q}) - VIWS.at({c, s, q});
    }
    SAVE.at({q}) = income + taxes - spend;
  }
  int low = 0;
  for (int q = 1; q < R; ++q)
    if (SAVE.at({q}) < SAVE.at({low})) low = q;
  if (SAVE.at({low}) >= 0) {
    VDEP.at({low}) += SAVE.at({low}) + double(dsave);
    SAVE.at({low}) = -double(dsave);
  }
  for (int q = 0; q < R; ++q) VKB.at({q}) = VDEP.at({q}) * double(kbmult[std::size_t(q)]);
  return db;
}

}  // namespace models::datagen
