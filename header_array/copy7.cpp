/*
 * Copies a block between two arrays of the same shape, held flat. kreqar checks the first indices,
 * the counts, the block's last indices and the array lengths in that order, and stops at the first
 * failure with err set, before target is touched. It then copies one run along dimension 1 at a
 * time. kreqr7 calls it with the whole array as the block.
 */
#include "header_array/copy7.h"

#include <algorithm>
#include <climits>

#include "services/errors.h"

namespace header_array {

namespace {

int clamp_int(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Check code "E 1 <group><dimension>0".
std::string code(int group, int dim) {
  // Group 3 and dimension 2 give "E 1 320".
  return "E 1 " + std::to_string(group) + std::to_string(dim) + "0";
}

}  // namespace

void kreqar(const std::array<int, 7>& d, std::span<const float> source, std::span<float> target,
            const std::array<int, 7>& f, const std::array<int, 7>& n, std::string& err) {
  using services::iserr;
  using services::peret;
  using services::tstlei;
  for (int k = 0; k < 7; ++k) {
    tstlei(1, f[k], code(1, k + 1), err);
    if (iserr(err)) return peret("KREQAR");
  }
  for (int k = 0; k < 7; ++k) {
    tstlei(0, n[k], code(2, k + 1), err);
    if (iserr(err)) return peret("KREQAR");
  }
  // The block's last index must lie in the array: f=2 and n=3 need d of at least 4. The sum is
  // formed in long long because it can exceed an int.
  for (int k = 0; k < 7; ++k) {
    tstlei(clamp_int((long long)f[k] + n[k] - 1), d[k], code(3, k + 1), err);
    if (iserr(err)) return peret("KREQAR");
  }
  // The arrays passed must hold the declared sizes (every size is at least 0
  // once the checks above have passed).
  long long total = 1;
  // Capping after each factor keeps the next product below 2^62, so it cannot overflow; a later
  // size of 0 still brings the total to 0.
  for (int k = 0; k < 7; ++k) total = std::min<long long>(total * d[k], INT_MAX);
  tstlei(int(total), clamp_int((long long)source.size()), "E 1 410", err);
  if (iserr(err)) return peret("KREQAR");
  tstlei(int(total), clamp_int((long long)target.size()), "E 1 420", err);
  if (iserr(err)) return peret("KREQAR");
  // An empty block must leave here, since the loop below copies a run before it tests any count.
  for (int k = 0; k < 7; ++k)
    if (n[k] == 0) return;

  // Strides of the column-major layout.
  std::array<std::size_t, 7> stride{};
  stride[0] = 1;
  for (int k = 1; k < 7; ++k) stride[k] = stride[k - 1] * std::size_t(d[k - 1]);
  std::array<int, 7> i{};  // offsets within the block, dimensions 2 to 7
  const std::size_t run = std::size_t(n[0]);
  while (true) {
    std::size_t off = std::size_t(f[0] - 1);
    for (int k = 1; k < 7; ++k) off += std::size_t(f[k] - 1 + i[k]) * stride[k];
    std::copy_n(source.begin() + std::ptrdiff_t(off), run, target.begin() + std::ptrdiff_t(off));
    // Counts up like an odometer, dimension 2 fastest; a carry out of dimension 7 ends the copy.
    // With d=(4,3,1,...), f=(2,2,1,...) and n=(2,2,1,...), the runs start at offsets 5 and 9.
    int k = 1;
    while (k < 7 && ++i[k] == n[k]) i[k++] = 0;
    if (k == 7) return;
  }
}

void kreqr7(const std::array<int, 7>& d, std::span<const float> source, std::span<float> target,
            std::string& err) {
  kreqar(d, source, target, {1, 1, 1, 1, 1, 1, 1}, d, err);
  if (services::iserr(err)) return services::peret("KREQR7");
}

}  // namespace header_array
