# make run: install what is missing, build, start Quillon.
# make test: the same, then run every test.
# make install PREFIX=...: build, then install under PREFIX (no root needed
# when PREFIX is writable).
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# CI (CI=true) treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: all deps configure build run test install bench clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/quillon

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	$(BUILD)/bin/quillon_bench

clean:
	rm -rf $(BUILD)
