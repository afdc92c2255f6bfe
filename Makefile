# make run  : install what is missing, build, prepare the program folder and start the program.
# make test : install what is missing, build and run every test through CTest.

BUILD    ?= build
PROGRAM  ?= program
JOBS     ?= $(shell nproc)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the tests and the program need.
PACKAGES := build-essential cmake ninja-build pkg-config \
            qt6-base-dev libgl-dev libsqlite3-dev libxlsxwriter-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            fonts-ipaexfont fonts-ipafont fontconfig \
            poppler-utils unzip xvfb xauth faketime

# Debian packages only the benchmarks use (the engine benchmark's peer).
BENCH_PACKAGES := ledger hledger

.PHONY: all deps build test test-dates run program bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

# The suite again under a moved clock (the machine's waits left alone): a fiscal year's first and
# last day, a leap day, the next decade, and just before midnight so that the run crosses it.
DATES ?= 2027-04-01T09:00:00 2027-03-31T12:00:00 2028-02-29T12:00:00 2031-06-15T12:00:00 2027-12-31T23:59:30
test-dates: build
	@failed=""; \
	for d in $(DATES); do \
	  echo "== suite at $$d"; \
	  ( cd $(BUILD) && DONT_FAKE_MONOTONIC=1 faketime -f "@$$(echo $$d | tr T ' ')" \
	      env QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900 ) || failed="$$failed $$d"; \
	done; \
	if [ -n "$$failed" ]; then echo "failed at:$$failed"; exit 1; fi

# The program folder as an installer leaves it: the program file, the installed data files and
# the settings database with its tables.
program: build
	mkdir -p $(PROGRAM)
	cp -f $(BUILD)/src/app/Pelmora $(PROGRAM)/Pelmora
	cp -rf data/. $(PROGRAM)/
	@if [ -x $(BUILD)/src/app/pelmora-setup ]; then $(BUILD)/src/app/pelmora-setup $(PROGRAM); fi

run: program
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display is set. Start the program under a virtual display with:"; \
	  echo "  xvfb-run -a make run"; \
	  echo "or set DISPLAY to a running X server."; \
	  exit 1; \
	fi
	cd $(PROGRAM) && ./Pelmora

# The engine benchmark compares itself with the ledger tool when it is installed. Every benchmark
# exits non-zero when over its limit; the target then names those and fails.
bench: build
	@{ command -v ledger && command -v hledger; } >/dev/null || { DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $(BENCH_PACKAGES) || echo "ledger or hledger not installed"; }
	@failed=""; \
	for b in $(BUILD)/bench/*/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; \
	  "$$b" || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "over the limit:$$failed"; exit 1; fi

clean:
	rm -rf $(BUILD)
