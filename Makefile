# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
WINDOWS_DIR ?= build-windows
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
RUN_ARGS ?=

.PHONY: deps configure build run test test-sanitize test-tsan test-e2e test-windows windows soak \
	bench generate fuzz clean

deps:
	@bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Runs the demonstration, or, while it is not built yet, the first sample that is.
run: build
	@for exe in lumavane tervane-sample win32-window-sample; do \
		if [ -x "$(BUILD_DIR)/$$exe" ]; then \
			echo "./$(BUILD_DIR)/$$exe $(RUN_ARGS)"; \
			exec "./$(BUILD_DIR)/$$exe" $(RUN_ARGS); \
		fi; \
	done; \
	echo "make run: no program was built" >&2; exit 1

# The soak (CTest label soak) runs only from `make soak`.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE 'soak|long'

test-e2e: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L e2e

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMAVANE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		RASTER_DIFFERENTIAL_SCENES=2000 ctest --output-on-failure -j $(JOBS) -LE 'e2e|soak|long'
	$(MAKE) test-tsan

# The rasterizer's tests, whose fast path runs on worker threads, under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMAVANE_TSAN=ON
	cmake --build $(TSAN_DIR) --target raster_tests -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 RASTER_DIFFERENTIAL_SCENES=2000 \
		ctest --output-on-failure -j $(JOBS) -R '^Raster'

# The programs as 64-bit Windows executables, cross-compiled with mingw-w64 and linked
# statically: $(WINDOWS_DIR)/lumavane.exe, tervane-sample.exe, win32-window-sample.exe.
windows:
	@bash scripts/install-deps windows
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=platform/windows/toolchain.cmake
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The Windows programs under Wine in virtual X servers, compared run by run with the
# Linux build: same debugger output, same exit code.
test-windows: windows build
	@bash scripts/install-deps wine
	bash tests/windows/compare.sh $(BUILD_DIR) $(WINDOWS_DIR) $(WINDOWS_DIR)/compare

# The soak: the demonstration for 100000 frames in $(BUILD_DIR), then for fewer under the
# sanitizers in $(SANITIZE_DIR); each prints its resident-set series, and both run even
# when the first fails.
soak: build
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMAVANE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) --target lumavane_soak -j $(JOBS)
	status=0; \
	(cd $(BUILD_DIR) && ctest -V -L soak) || status=1; \
	(cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -V -L soak) || status=1; \
	exit $$status

# The benchmarks, with the CPU OpenGL driver's run of the same scene beside ours; its EGL
# and GL packages are installed here only, as nothing else needs them.
BENCH_GL_PACKAGES = libegl-dev libopengl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
bench: deps
	dpkg -s $(BENCH_GL_PACKAGES) >/dev/null 2>&1 || (apt-get update -qq && apt-get install -y -qq --no-install-recommends $(BENCH_GL_PACKAGES) >/dev/null)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMAVANE_BENCH_GL=ON
	cmake --build $(BUILD_DIR) --target bench-scene bench-frame bench-device bench-llvmpipe -j $(JOBS)
	./$(BUILD_DIR)/bench-scene --table --peer=$(BUILD_DIR)/bench-llvmpipe
	./$(BUILD_DIR)/bench-frame --headless --log=$(BUILD_DIR)/bench-frame.log
	@echo "Full screen at 1920x1080, presenting without waiting for the display: headless, then in a window of a virtual X server."
	for bpp in 16 32; do ./$(BUILD_DIR)/bench-device --headless --desktop=1920x1080x32 -SIZE=1920x1080 \
		-FULLSCREEN=$$bpp -FRAMES=300 --log=$(BUILD_DIR)/bench-device.log; done
	xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'for bpp in 16 32; do ./$(BUILD_DIR)/bench-device \
		-SIZE=1920x1080 -FULLSCREEN=$$bpp -FRAMES=300 --log=$(BUILD_DIR)/bench-device.log; done'

# The libFuzzer targets of fuzz/, built with clang, coverage and the sanitizers into
# $(FUZZ_DIR), then each run for FUZZ_SECONDS seconds from its seeds in fuzz/corpus/.
fuzz: deps
	dpkg -s clang libclang-rt-dev >/dev/null 2>&1 || (apt-get update -qq && apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null)
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DLUMAVANE_FUZZ=ON -DLUMAVANE_TESTS=OFF
	cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

generate: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja && cmake --build $(BUILD_DIR) --target generate

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(WINDOWS_DIR)
