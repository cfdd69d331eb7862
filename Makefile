# The two commands of the README: `make run` and `make test`; `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
CMAKE_GENERATOR ?= Ninja

# ccache finds the same objects from any checkout of the project.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps run test bench fuzz

deps:
	scripts/install-deps.sh

run: deps
	cmake -S . -B build/run -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLICERLY_TESTS=OFF
	cmake --build build/run --target splicerly -j $(JOBS)
	build/run/src/application/splicerly

test: deps
	cmake -S . -B build/test -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DSPLICERLY_SANITIZE=ON -DSPLICERLY_BENCH=ON \
		-DSPLICERLY_TESTS_ALONE=ON -DSPLICERLY_SOURCES_ALONE=OFF
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)
	cmake -S . -B build/optimised -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLICERLY_OPTIMISED_CHECK=ON
	cmake --build build/optimised --target optimised_tests -j $(JOBS)
	cd build/optimised && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)
	cmake -S . -B build/tsan -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DSPLICERLY_TSAN=ON
	cmake --build build/tsan --target tsan_tests -j $(JOBS)
	cd build/tsan && ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: deps
	scripts/install-deps.sh bench
	cmake -S . -B build/bench -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Release -DSPLICERLY_TESTS=OFF -DSPLICERLY_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	cmake --build build/bench --target run_benchmarks

fuzz: deps
	cmake -S . -B build/fuzz -G $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DSPLICERLY_SANITIZE=ON -DSPLICERLY_FUZZ=ON
	cmake --build build/fuzz --target run_fuzzers -j $(JOBS)
