# R kohonen beside the data map (bench/data_map_bench.cpp): the same data, map and number of
# presentations, timed around som() alone.
#   Rscript kohonen_bench.R DATA.f64 ROWS FEATURES XDIM YDIM EPOCHS RADIUS
# DATA.f64 holds ROWS x FEATURES doubles, row after row. Prints the microseconds per presented row
# of online som() on one core, then of pbatch on one core and on all, on one line.
suppressPackageStartupMessages(library(kohonen))
a <- commandArgs(trailingOnly = TRUE)
n <- as.integer(a[2]); f <- as.integer(a[3])
x <- matrix(readBin(a[1], "double", n * f), ncol = f, byrow = TRUE)
g <- somgrid(as.integer(a[4]), as.integer(a[5]), "rectangular", neighbourhood.fct = "gaussian")
epochs <- as.integer(a[6]); r <- as.numeric(a[7])
set.seed(1)
# Rows drawn as the first weights (with repetition: 240 rows for 375 units).
w <- x[sample(n, nrow(g$pts), replace = TRUE), , drop = FALSE]
per_row <- function(mode, cores) {
  t <- system.time(som(x, g, rlen = epochs, alpha = c(0.05, 0.05), radius = c(r, r),
                       mode = mode, cores = cores, init = w))[["elapsed"]]
  1e6 * t / (epochs * n)
}
cat(per_row("online", 1), per_row("pbatch", 1), per_row("pbatch", -1), "\n")
