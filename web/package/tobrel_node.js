// The package in node, the same module for import and for require: what the browsers' entry
// (tobrel.js) gives, from a converter made without waiting, so that `ready` has settled already.
import {converter} from './node_converter.js';

export const {version, convert, eventOf, pieceKinds, readColumns, statusText} = converter;
export const ready = Promise.resolve();
