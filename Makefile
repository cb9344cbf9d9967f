# Shortcuts for the scripts the README names.
.PHONY: play test build bench
play:
	bash scripts/play.sh
test:
	bash scripts/test.sh
build:
	bash scripts/build.sh
bench: build
	./build/tools/lilyhop_bench
