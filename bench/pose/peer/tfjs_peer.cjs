// The pose model on TensorFlow.js's WebAssembly backend (SIMD, one thread), timed on a raw 256 x 256 RGB input.
// Usage: node tfjs_peer.cjs MODEL.json INPUT.rgb ITERATIONS; prints the mean ms per inference and the output.
'use strict';
const fs = require('fs');
const path = require('path');
const tf = require('@tensorflow/tfjs');
const wasm = require('@tensorflow/tfjs-backend-wasm');

async function main() {
  const [modelPath, inputPath, iterationText] = process.argv.slice(2);
  const iterations = Number(iterationText || 20);
  wasm.setWasmPaths(path.dirname(require.resolve('@tensorflow/tfjs-backend-wasm/dist/tfjs-backend-wasm-simd.wasm')) + '/');
  wasm.setThreadsCount(1);
  await tf.setBackend('wasm');
  await tf.ready();

  const topology = JSON.parse(fs.readFileSync(modelPath, 'utf8'));
  const buffers = topology.weightsManifest.flatMap((group) =>
    group.paths.map((shard) => fs.readFileSync(path.join(path.dirname(modelPath), shard))));
  const weights = Buffer.concat(buffers);
  const model = await tf.loadGraphModel(tf.io.fromMemory({
    modelTopology: topology.modelTopology,
    weightSpecs: topology.weightsManifest.flatMap((group) => group.weights),
    weightData: weights.buffer.slice(weights.byteOffset, weights.byteOffset + weights.byteLength),
    format: topology.format,
    signature: topology.signature,
    userDefinedMetadata: topology.userDefinedMetadata,
  }));

  const pixels = fs.readFileSync(inputPath);
  const input = tf.tensor(Int32Array.from(pixels), [1, 256, 256, 3], 'int32');
  const run = () => {
    const output = model.execute(input);
    const values = output.dataSync();
    output.dispose();
    return values;
  };
  for (let warmUp = 0; warmUp < 3; ++warmUp) run();
  let values = null;
  const started = process.hrtime.bigint();
  for (let iteration = 0; iteration < iterations; ++iteration) values = run();
  const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
  process.stdout.write(JSON.stringify({ msPerInference: elapsed / iterations, backend: tf.getBackend(),
                                        output: Array.from(values) }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
