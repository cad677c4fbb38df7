// Generated from the tables in cipher/des_tables.cpp; do not edit. To make it
// again, run from the top of the tree:
//   python3 kestu_cipher/bitslice/generator/make_sbox_circuits.py
//       --output kestu_cipher/bitslice/des_sbox_circuits.h
#pragma once

namespace kestu_cipher::bitslice::circuits {

// Gates of each circuit (S1..S8), 544 in all.
inline constexpr int kGates[8] = {77, 66, 69, 54, 76, 69, 68, 65};

// The right-half bit (0..31) that feeds each of the 48 box inputs: the
// expansion E, box 1's six inputs first.
inline constexpr int kBoxInput[48] = {
    31,  0,  1,  2,  3,  4,  3,  4,  5,  6,  7,  8,
     7,  8,  9, 10, 11, 12, 11, 12, 13, 14, 15, 16,
    15, 16, 17, 18, 19, 20, 19, 20, 21, 22, 23, 24,
    23, 24, 25, 26, 27, 28, 27, 28, 29, 30, 31,  0,
};

// The left-half bit (0..31) that each of the 32 box outputs is added to:
// the permutation P, box 1's four outputs first.
inline constexpr int kBoxOutput[32] = {
     8, 16, 22, 30, 12, 27,  1, 17, 23, 15, 29,  5, 25, 19,  9,  0,
     7, 13, 24,  2,  3, 28, 10, 18, 31, 11, 21,  6,  4, 26, 14, 20,
};

// S1, 77 gates (and 18, andnot 16, not 3, or 9, xor 31).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S1(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = Not(a2);
  const W t2 = a6 & a5;
  const W t3 = AndNot(a5, a2);
  const W t4 = a6 | a2;
  const W t5 = t4 ^ t3;
  const W t6 = AndNot(a6, a5);
  const W t7 = AndNot(t1, a6);
  const W t8 = AndNot(a2, t2);
  const W t9 = a6 | a5;
  const W t10 = t4 ^ t1;
  const W t11 = t1 ^ a6;
  const W t12 = Not(a6);
  const W t13 = t11 ^ a5;
  const W t14 = t8 ^ a5;
  const W t15 = t7 ^ a5;
  const W t16 = a5 & t11;
  const W t17 = Not(t16);
  const W t18 = t10 ^ a5;
  const W t19 = AndNot(t4, a5);
  const W t20 = a6 | t19;
  const W t21 = AndNot(a2, t9);
  const W t22 = t19 | t7;
  const W t23 = t13 ^ t5;
  const W t24 = t12 ^ t3;
  const W t25 = AndNot(t13, a6);
  const W t26 = a3 & t1;
  const W t27 = t13 ^ t26;
  const W t28 = AndNot(t14, a3);
  const W t29 = t1 ^ t28;
  const W t30 = a3 & t13;
  const W t31 = t2 ^ t30;
  const W t32 = AndNot(t15, a3);
  const W t33 = t3 ^ t32;
  const W t34 = a3 & t18;
  const W t35 = t17 ^ t34;
  const W t36 = a3 & t4;
  const W t37 = t20 | t36;
  const W t38 = a3 & t6;
  const W t39 = t5 ^ t38;
  const W t40 = t26 | t20;
  const W t41 = AndNot(t5, a3);
  const W t42 = t1 ^ t41;
  const W t43 = AndNot(t21, a3);
  const W t44 = t17 ^ t43;
  const W t45 = t38 ^ t17;
  const W t46 = a3 & t22;
  const W t47 = t21 | t46;
  const W t48 = a3 & t9;
  const W t49 = t8 ^ t48;
  const W t50 = t39 | t10;
  const W t51 = a3 & t25;
  const W t52 = t24 ^ t51;
  const W t53 = a1 & t29;
  const W t54 = t27 ^ t53;
  const W t55 = a1 & t33;
  const W t56 = t31 ^ t55;
  const W t57 = a1 & t37;
  const W t58 = t35 ^ t57;
  const W t59 = AndNot(t39, a1);
  const W t60 = a1 & t40;
  const W t61 = t59 | t60;
  const W t62 = a1 & t44;
  const W t63 = t42 ^ t62;
  const W t64 = AndNot(t47, a1);
  const W t65 = t45 ^ t64;
  const W t66 = AndNot(t50, a1);
  const W t67 = t49 ^ t66;
  const W t68 = a1 & t52;
  const W t69 = t23 ^ t68;
  const W t70 = a4 & t56;
  const W t71 = t54 ^ t70;
  const W t72 = AndNot(t61, a4);
  const W t73 = t58 ^ t72;
  const W t74 = a4 & t65;
  const W t75 = t63 ^ t74;
  const W t76 = AndNot(t69, a4);
  const W t77 = t67 ^ t76;
  o1 = o1 ^ t71;
  o2 = o2 ^ t73;
  o3 = o3 ^ t75;
  o4 = o4 ^ t77;
}

// S2, 66 gates (and 15, andnot 11, not 3, or 9, xor 28).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S2(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a6 & a5;
  const W t2 = a5 ^ a1;
  const W t3 = Not(a6);
  const W t4 = t3 | a1;
  const W t5 = a6 ^ a5;
  const W t6 = t3 ^ a5;
  const W t7 = a6 | a5;
  const W t8 = t2 ^ a6;
  const W t9 = Not(a1);
  const W t10 = t1 | t9;
  const W t11 = t10 & a5;
  const W t12 = t10 ^ a1;
  const W t13 = AndNot(t3, a1);
  const W t14 = t11 ^ t5;
  const W t15 = t10 | t2;
  const W t16 = AndNot(t10, t5);
  const W t17 = t16 ^ t15;
  const W t18 = AndNot(t5, t4);
  const W t19 = AndNot(t6, a1);
  const W t20 = t17 ^ t7;
  const W t21 = t7 | a1;
  const W t22 = t5 | t4;
  const W t23 = t7 & t4;
  const W t24 = a2 & t10;
  const W t25 = t8 ^ t24;
  const W t26 = t11 | a2;
  const W t27 = a2 & t13;
  const W t28 = t12 ^ t27;
  const W t29 = a2 & t3;
  const W t30 = t2 ^ t29;
  const W t31 = Not(a2);
  const W t32 = t14 | t31;
  const W t33 = a2 & t15;
  const W t34 = a6 ^ t33;
  const W t35 = t16 ^ a2;
  const W t36 = a2 & t18;
  const W t37 = t17 ^ t36;
  const W t38 = a2 & t14;
  const W t39 = t4 ^ t38;
  const W t40 = a2 & a1;
  const W t41 = t19 ^ t40;
  const W t42 = a2 & t21;
  const W t43 = t20 ^ t42;
  const W t44 = a2 & t23;
  const W t45 = t22 ^ t44;
  const W t46 = t44 | t16;
  const W t47 = a4 & t26;
  const W t48 = t25 ^ t47;
  const W t49 = AndNot(t32, a4);
  const W t50 = t30 ^ t49;
  const W t51 = a4 & t1;
  const W t52 = t34 ^ t51;
  const W t53 = AndNot(t37, a4);
  const W t54 = t35 ^ t53;
  const W t55 = AndNot(t41, a4);
  const W t56 = t39 ^ t55;
  const W t57 = AndNot(t45, a4);
  const W t58 = t43 ^ t57;
  const W t59 = AndNot(t28, a3);
  const W t60 = t48 ^ t59;
  const W t61 = AndNot(t52, a3);
  const W t62 = t50 ^ t61;
  const W t63 = AndNot(t56, a3);
  const W t64 = t54 ^ t63;
  const W t65 = a3 & t46;
  const W t66 = t58 ^ t65;
  o1 = o1 ^ t60;
  o2 = o2 ^ t62;
  o3 = o3 ^ t64;
  o4 = o4 ^ t66;
}

// S3, 69 gates (and 16, andnot 12, not 3, or 10, xor 28).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S3(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 & a3;
  const W t2 = AndNot(a5, a1);
  const W t3 = a5 ^ a3;
  const W t4 = Not(a1);
  const W t5 = Not(t2);
  const W t6 = AndNot(a1, a5);
  const W t7 = a3 & a1;
  const W t8 = a3 ^ a1;
  const W t9 = a3 | a1;
  const W t10 = AndNot(t4, a3);
  const W t11 = t4 | a3;
  const W t12 = t3 ^ a1;
  const W t13 = t1 | a1;
  const W t14 = t8 ^ t1;
  const W t15 = AndNot(t5, t1);
  const W t16 = AndNot(t5, t9);
  const W t17 = t7 | a5;
  const W t18 = t7 | t2;
  const W t19 = t6 ^ t3;
  const W t20 = t18 ^ t12;
  const W t21 = AndNot(t9, t3);
  const W t22 = t11 | a5;
  const W t23 = t12 ^ a4;
  const W t24 = t13 | a4;
  const W t25 = AndNot(t10, a4);
  const W t26 = a3 ^ t25;
  const W t27 = a4 & t2;
  const W t28 = t1 ^ t27;
  const W t29 = a4 & a5;
  const W t30 = t14 ^ t29;
  const W t31 = a4 & t15;
  const W t32 = Not(t31);
  const W t33 = t23 | t9;
  const W t34 = t16 ^ a4;
  const W t35 = a4 & t17;
  const W t36 = t3 ^ t35;
  const W t37 = t25 | t18;
  const W t38 = a4 & t5;
  const W t39 = t4 ^ t38;
  const W t40 = a4 & t20;
  const W t41 = t19 ^ t40;
  const W t42 = t38 ^ t21;
  const W t43 = t4 | a4;
  const W t44 = AndNot(t7, a4);
  const W t45 = t6 ^ t44;
  const W t46 = a6 & t24;
  const W t47 = t23 ^ t46;
  const W t48 = AndNot(t28, a6);
  const W t49 = t26 ^ t48;
  const W t50 = a6 & t32;
  const W t51 = t30 ^ t50;
  const W t52 = a6 & t34;
  const W t53 = t33 ^ t52;
  const W t54 = AndNot(t37, a6);
  const W t55 = t36 ^ t54;
  const W t56 = AndNot(t41, a6);
  const W t57 = t39 ^ t56;
  const W t58 = a6 & t43;
  const W t59 = t42 ^ t58;
  const W t60 = a6 & t45;
  const W t61 = t22 ^ t60;
  const W t62 = AndNot(t49, a2);
  const W t63 = t47 ^ t62;
  const W t64 = a2 & t53;
  const W t65 = t51 ^ t64;
  const W t66 = a2 & t57;
  const W t67 = t55 ^ t66;
  const W t68 = a2 & t61;
  const W t69 = t59 ^ t68;
  o1 = o1 ^ t63;
  o2 = o2 ^ t65;
  o3 = o3 ^ t67;
  o4 = o4 ^ t69;
}

// S4, 54 gates (and 8, andnot 11, not 2, or 4, xor 29).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S4(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = Not(a3);
  const W t2 = AndNot(a3, a5);
  const W t3 = a5 ^ a3;
  const W t4 = t1 | a5;
  const W t5 = Not(a5);
  const W t6 = t4 ^ t3;
  const W t7 = AndNot(a5, a3);
  const W t8 = AndNot(t6, a1);
  const W t9 = t5 ^ t8;
  const W t10 = t9 | t2;
  const W t11 = t6 | a1;
  const W t12 = a1 & t4;
  const W t13 = t5 ^ t12;
  const W t14 = t10 ^ t3;
  const W t15 = t8 | t4;
  const W t16 = t8 ^ a5;
  const W t17 = t12 ^ a5;
  const W t18 = AndNot(t1, a2);
  const W t19 = t9 ^ t18;
  const W t20 = a2 & t10;
  const W t21 = a5 ^ t20;
  const W t22 = AndNot(t11, a2);
  const W t23 = t2 ^ t22;
  const W t24 = a2 & t3;
  const W t25 = t13 ^ t24;
  const W t26 = t22 ^ t4;
  const W t27 = AndNot(a3, a2);
  const W t28 = t13 ^ t27;
  const W t29 = a2 & t14;
  const W t30 = t5 ^ t29;
  const W t31 = AndNot(t15, a2);
  const W t32 = t6 ^ t31;
  const W t33 = t24 ^ t16;
  const W t34 = t27 ^ t17;
  const W t35 = t31 ^ t7;
  const W t36 = a4 & t21;
  const W t37 = t19 ^ t36;
  const W t38 = a4 & t25;
  const W t39 = t23 ^ t38;
  const W t40 = t38 ^ t26;
  const W t41 = AndNot(t30, a4);
  const W t42 = t28 ^ t41;
  const W t43 = AndNot(t33, a4);
  const W t44 = t32 ^ t43;
  const W t45 = t41 ^ t34;
  const W t46 = t43 ^ t35;
  const W t47 = AndNot(t39, a6);
  const W t48 = t37 ^ t47;
  const W t49 = a6 & t40;
  const W t50 = t37 ^ t49;
  const W t51 = AndNot(t44, a6);
  const W t52 = t42 ^ t51;
  const W t53 = a6 & t46;
  const W t54 = t45 ^ t53;
  o1 = o1 ^ t48;
  o2 = o2 ^ t50;
  o3 = o3 ^ t52;
  o4 = o4 ^ t54;
}

// S5, 76 gates (and 12, andnot 17, not 2, or 7, xor 38).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S5(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 ^ a2;
  const W t2 = a5 ^ a3;
  const W t3 = Not(a2);
  const W t4 = AndNot(a3, t1);
  const W t5 = AndNot(a2, a5);
  const W t6 = a5 | a2;
  const W t7 = AndNot(t3, a5);
  const W t8 = AndNot(t2, t1);
  const W t9 = t5 | a3;
  const W t10 = AndNot(t3, t2);
  const W t11 = AndNot(a3, a5);
  const W t12 = t3 | a5;
  const W t13 = Not(t1);
  const W t14 = t9 ^ t7;
  const W t15 = t11 ^ t6;
  const W t16 = t11 ^ t3;
  const W t17 = t8 ^ a5;
  const W t18 = t15 ^ t10;
  const W t19 = t3 ^ t2;
  const W t20 = t9 | t7;
  const W t21 = t20 ^ t13;
  const W t22 = t15 ^ t8;
  const W t23 = t9 ^ t1;
  const W t24 = t7 | a3;
  const W t25 = t23 ^ t22;
  const W t26 = t20 ^ t3;
  const W t27 = t11 ^ t5;
  const W t28 = a6 & t14;
  const W t29 = t1 ^ t28;
  const W t30 = a6 & t16;
  const W t31 = t15 ^ t30;
  const W t32 = a6 & t17;
  const W t33 = t2 ^ t32;
  const W t34 = AndNot(t12, a6);
  const W t35 = t18 ^ t34;
  const W t36 = t19 ^ a6;
  const W t37 = a6 & t4;
  const W t38 = t3 ^ t37;
  const W t39 = AndNot(t22, a6);
  const W t40 = t21 ^ t39;
  const W t41 = t5 | a6;
  const W t42 = a6 & t24;
  const W t43 = t6 ^ t42;
  const W t44 = AndNot(t8, a6);
  const W t45 = t7 ^ t44;
  const W t46 = AndNot(a5, a6);
  const W t47 = t25 ^ t46;
  const W t48 = a6 & t27;
  const W t49 = t26 ^ t48;
  const W t50 = t9 | a6;
  const W t51 = AndNot(t11, a6);
  const W t52 = t10 ^ t51;
  const W t53 = a4 & t31;
  const W t54 = t29 ^ t53;
  const W t55 = a4 & t35;
  const W t56 = t33 ^ t55;
  const W t57 = AndNot(t38, a4);
  const W t58 = t36 ^ t57;
  const W t59 = AndNot(t40, a4);
  const W t60 = t20 ^ t59;
  const W t61 = AndNot(t41, a4);
  const W t62 = t23 ^ t61;
  const W t63 = AndNot(t45, a4);
  const W t64 = t43 ^ t63;
  const W t65 = AndNot(t49, a4);
  const W t66 = t47 ^ t65;
  const W t67 = a4 & t52;
  const W t68 = t50 ^ t67;
  const W t69 = a1 & t56;
  const W t70 = t54 ^ t69;
  const W t71 = a1 & t60;
  const W t72 = t58 ^ t71;
  const W t73 = AndNot(t64, a1);
  const W t74 = t62 ^ t73;
  const W t75 = a1 & t68;
  const W t76 = t66 ^ t75;
  o1 = o1 ^ t70;
  o2 = o2 ^ t72;
  o3 = o3 ^ t74;
  o4 = o4 ^ t76;
}

// S6, 69 gates (and 17, andnot 12, not 5, or 7, xor 28).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S6(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a3 | a1;
  const W t2 = a6 & a1;
  const W t3 = a6 ^ a1;
  const W t4 = Not(a4);
  const W t5 = t3 & a4;
  const W t6 = AndNot(a1, a6);
  const W t7 = t5 | a1;
  const W t8 = Not(t6);
  const W t9 = Not(t2);
  const W t10 = t7 | t4;
  const W t11 = t4 ^ a1;
  const W t12 = Not(a1);
  const W t13 = t3 ^ a4;
  const W t14 = t9 | t4;
  const W t15 = t13 | a6;
  const W t16 = AndNot(t5, a1);
  const W t17 = t12 ^ t10;
  const W t18 = AndNot(t4, a1);
  const W t19 = t14 ^ t8;
  const W t20 = a4 & t8;
  const W t21 = a6 ^ t20;
  const W t22 = t15 ^ t3;
  const W t23 = AndNot(t15, a3);
  const W t24 = t14 ^ t23;
  const W t25 = Not(a3);
  const W t26 = t16 | t25;
  const W t27 = t24 & t2;
  const W t28 = a3 & t14;
  const W t29 = t3 ^ t28;
  const W t30 = AndNot(t18, a3);
  const W t31 = t17 ^ t30;
  const W t32 = a3 & t19;
  const W t33 = t4 ^ t32;
  const W t34 = AndNot(t3, t33);
  const W t35 = AndNot(t6, a3);
  const W t36 = t13 ^ t35;
  const W t37 = a3 & t8;
  const W t38 = t7 ^ t37;
  const W t39 = a3 & t9;
  const W t40 = t21 ^ t39;
  const W t41 = a3 & t10;
  const W t42 = t6 ^ t41;
  const W t43 = AndNot(t17, a3);
  const W t44 = t11 ^ t43;
  const W t45 = t22 | a3;
  const W t46 = AndNot(t24, a5);
  const W t47 = t13 ^ t46;
  const W t48 = AndNot(t27, a5);
  const W t49 = t26 ^ t48;
  const W t50 = a5 & t31;
  const W t51 = t29 ^ t50;
  const W t52 = a5 & t34;
  const W t53 = t33 ^ t52;
  const W t54 = a5 & t38;
  const W t55 = t36 ^ t54;
  const W t56 = a5 & t40;
  const W t57 = t1 ^ t56;
  const W t58 = a5 & t44;
  const W t59 = t42 ^ t58;
  const W t60 = AndNot(t16, a5);
  const W t61 = t45 ^ t60;
  const W t62 = a2 & t49;
  const W t63 = t47 ^ t62;
  const W t64 = AndNot(t53, a2);
  const W t65 = t51 ^ t64;
  const W t66 = a2 & t57;
  const W t67 = t55 ^ t66;
  const W t68 = a2 & t61;
  const W t69 = t59 ^ t68;
  o1 = o1 ^ t63;
  o2 = o2 ^ t65;
  o3 = o3 ^ t67;
  o4 = o4 ^ t69;
}

// S7, 68 gates (and 16, andnot 11, not 5, or 9, xor 27).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S7(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 & a4;
  const W t2 = a4 ^ a2;
  const W t3 = Not(a5);
  const W t4 = a5 | a2;
  const W t5 = t3 ^ a4;
  const W t6 = t5 & a2;
  const W t7 = t2 ^ t1;
  const W t8 = Not(a2);
  const W t9 = AndNot(a4, a2);
  const W t10 = t8 | a4;
  const W t11 = Not(t2);
  const W t12 = t6 ^ t4;
  const W t13 = AndNot(t8, t7);
  const W t14 = t3 | a4;
  const W t15 = t3 | a2;
  const W t16 = t10 ^ t1;
  const W t17 = t8 | t7;
  const W t18 = AndNot(a5, t9);
  const W t19 = t10 ^ t7;
  const W t20 = Not(t7);
  const W t21 = t12 ^ a6;
  const W t22 = AndNot(t14, a6);
  const W t23 = t13 ^ t22;
  const W t24 = t15 ^ a6;
  const W t25 = AndNot(t16, a6);
  const W t26 = t15 ^ t25;
  const W t27 = a6 & t10;
  const W t28 = t12 ^ t27;
  const W t29 = a6 & t17;
  const W t30 = t11 ^ t29;
  const W t31 = a6 & t1;
  const W t32 = a2 ^ t31;
  const W t33 = AndNot(a2, a6);
  const W t34 = t16 ^ t33;
  const W t35 = AndNot(t18, a6);
  const W t36 = t2 ^ t35;
  const W t37 = t21 | a5;
  const W t38 = a6 & t19;
  const W t39 = Not(t38);
  const W t40 = t4 | a6;
  const W t41 = t29 ^ t5;
  const W t42 = t34 | t12;
  const W t43 = t7 & a6;
  const W t44 = a1 & t23;
  const W t45 = t21 ^ t44;
  const W t46 = AndNot(t26, a1);
  const W t47 = t24 ^ t46;
  const W t48 = AndNot(t30, a1);
  const W t49 = t28 ^ t48;
  const W t50 = a1 & t34;
  const W t51 = t32 ^ t50;
  const W t52 = a1 & t37;
  const W t53 = t36 ^ t52;
  const W t54 = AndNot(t39, a1);
  const W t55 = a1 & t40;
  const W t56 = t54 | t55;
  const W t57 = a1 & t42;
  const W t58 = t41 ^ t57;
  const W t59 = a1 & t43;
  const W t60 = t20 ^ t59;
  const W t61 = a3 & t47;
  const W t62 = t45 ^ t61;
  const W t63 = a3 & t51;
  const W t64 = t49 ^ t63;
  const W t65 = a3 & t56;
  const W t66 = t53 ^ t65;
  const W t67 = AndNot(t60, a3);
  const W t68 = t58 ^ t67;
  o1 = o1 ^ t62;
  o2 = o2 ^ t64;
  o3 = o3 ^ t66;
  o4 = o4 ^ t68;
}

// S8, 65 gates (and 13, andnot 14, not 5, or 7, xor 26).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^, AndNot(a, b) = a & ~b and Not(a).
template <class W>
inline void S8(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 | a4;
  const W t2 = a4 & a3;
  const W t3 = t1 ^ a3;
  const W t4 = AndNot(t3, a5);
  const W t5 = a5 ^ a3;
  const W t6 = AndNot(a5, a3);
  const W t7 = t5 ^ a4;
  const W t8 = t4 | a4;
  const W t9 = Not(t1);
  const W t10 = Not(a5);
  const W t11 = a5 ^ a4;
  const W t12 = t9 | a5;
  const W t13 = Not(a4);
  const W t14 = t11 | t9;
  const W t15 = t7 ^ t6;
  const W t16 = t10 | t7;
  const W t17 = AndNot(t7, a3);
  const W t18 = t11 ^ t4;
  const W t19 = AndNot(t13, t3);
  const W t20 = AndNot(t1, a2);
  const W t21 = t15 ^ t20;
  const W t22 = AndNot(t2, a2);
  const W t23 = t16 ^ t22;
  const W t24 = a2 & t14;
  const W t25 = t3 ^ t24;
  const W t26 = AndNot(t4, a2);
  const W t27 = t1 ^ t26;
  const W t28 = t15 ^ a2;
  const W t29 = a2 & t3;
  const W t30 = t5 ^ t29;
  const W t31 = t23 & t1;
  const W t32 = t18 ^ a2;
  const W t33 = AndNot(t6, a2);
  const W t34 = t12 ^ t33;
  const W t35 = t19 & a2;
  const W t36 = t31 | t20;
  const W t37 = Not(t25);
  const W t38 = AndNot(t5, a2);
  const W t39 = t8 ^ t38;
  const W t40 = AndNot(t17, a2);
  const W t41 = t9 ^ t40;
  const W t42 = AndNot(t23, a1);
  const W t43 = t21 ^ t42;
  const W t44 = a1 & t27;
  const W t45 = t25 ^ t44;
  const W t46 = AndNot(t30, a1);
  const W t47 = t28 ^ t46;
  const W t48 = a1 & t31;
  const W t49 = Not(t48);
  const W t50 = a1 & t34;
  const W t51 = t32 ^ t50;
  const W t52 = a1 & t36;
  const W t53 = t35 ^ t52;
  const W t54 = t44 ^ t37;
  const W t55 = a1 & t41;
  const W t56 = t39 ^ t55;
  const W t57 = AndNot(t43, a6);
  const W t58 = a6 & t45;
  const W t59 = t57 | t58;
  const W t60 = AndNot(t49, a6);
  const W t61 = t47 ^ t60;
  const W t62 = a6 & t53;
  const W t63 = t51 ^ t62;
  const W t64 = a6 & t56;
  const W t65 = t54 ^ t64;
  o1 = o1 ^ t59;
  o2 = o2 ^ t61;
  o3 = o3 ^ t63;
  o4 = o4 ^ t65;
}

}  // namespace kestu_cipher::bitslice::circuits
