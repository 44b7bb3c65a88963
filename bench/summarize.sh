# Sourced by the benchmark scripts.

# Prints the median, the minimum and the maximum of the values after the
# first argument, each with that many decimals.
summarize() {
  local decimals=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v d="$decimals" '{ x[NR] = $1 }
    END {
      f = "%." d "f %." d "f %." d "f"
      printf f, NR % 2 ? x[(NR + 1) / 2] : (x[NR / 2] + x[NR / 2 + 1]) / 2, x[1], x[NR]
    }'
}
